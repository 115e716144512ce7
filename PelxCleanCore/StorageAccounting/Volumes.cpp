/*
 * Turns the kernel's mount table into a list of volumes and answers questions about single mounts
 * and paths. No table is kept between calls: each one reads it again, and apart from `answering`
 * wraps it in `Mounts`, which settles which mounts a path can still lead to. The list functions
 * and `containing` then narrow these to one mount per file system, while `info` and `answersAt`
 * search the reachable mounts directly. Capacity is asked in place only where the mount is known
 * to answer, otherwise through `FileSystemSpace::within` with the timeout. `describe` joins mount,
 * capacity and device data into a `VolumeInfo`.
 */
#include "StorageAccounting/Volumes.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "Base/TextOrder.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/MountTable.h"

namespace pelx::Volumes {
namespace {

using Entry = MountTable::Entry;

// Compared with the whole type name, so "fuse.portal" is left out while a type such as
// "fuse.sshfs" stays listed. `isShown` accepts "/" before it looks here, which is why an overlay
// can still be the startup volume. The array size must grow with the list.
constexpr std::array<std::string_view, 31> pseudoTypes{
    "autofs",      "binfmt_misc", "bpf",          "cgroup",   "cgroup2", "configfs",  "debugfs",
    "devfs",       "devpts",      "devtmpfs",     "efivarfs", "fusectl", "hugetlbfs", "mqueue",
    "nfsd",        "nsfs",        "overlay",      "proc",     "pstore",  "ramfs",     "rpc_pipefs",
    "securityfs",  "selinuxfs",   "squashfs",     "sysfs",    "tmpfs",   "tracefs",   "fuse.gvfsd-fuse",
    "fuse.portal", "fuse.lxcfs",  "fuse.snapfuse"};

// Each entry covers the folder itself and everything below it: "/boot" also leaves out a mount at
// "/boot/efi".
constexpr std::array<std::string_view, 10> systemFolders{"/proc",
                                                         "/sys",
                                                         "/dev",
                                                         "/run",
                                                         "/boot",
                                                         "/efi",
                                                         "/snap",
                                                         "/var/lib/docker",
                                                         "/var/lib/containers",
                                                         "/var/lib/snapd"};

template <size_t N>
bool isOneOf(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isSystemMountPoint(const std::string& mountPoint) {
    // Must come before the list, since "/run" there would also match "/run/media/user/stick" and
    // hide removable drives.
    if (isAtOrUnder(mountPoint, "/run/media")) return false;
    return std::any_of(systemFolders.begin(), systemFolders.end(),
                       [&](std::string_view folder) { return isAtOrUnder(mountPoint, folder); });
}

// A bind mount of a folder inside a file system, not of all of it. A btrfs subvolume mount also
// names a folder as its root, and is told apart by the subvolume it was mounted with.
bool isSubfolderBind(const Entry& e) {
    if (e.root == "/") return false;
    // A btrfs mount with root "/@home" and subvol=/@home is a whole subvolume and stays. A bind of
    // "/@home/docs" has a root that differs from its subvol option, so it counts as a subfolder.
    return !(e.fsType == "btrfs" && e.superOption("subvol") == e.root);
}

// The device number is the identity of a file system here: mounts with equal major and minor
// become one volume, whatever their mount points.
std::pair<uint32_t, uint32_t> fileSystemOf(const Entry& e) { return {e.major, e.minor}; }

// The table with each mount marked reachable or not. A mount is hidden when a later mount sits
// on the same mount point, or when a mount on the same parent sits on a folder above it (the
// path to it then leads into that other mount). A mount is unreachable when it is hidden or when
// one of the mounts below it is (a lower mount overmounted by the mount itself does not count).
struct Mounts {
    MountTable table;
    // Parallel to `table.entries()`: the same index names the mount in both, so the table must not
    // change after construction.
    std::vector<bool> reachable;

    explicit Mounts(MountTable t) : table(std::move(t)) {
        const auto& entries = table.entries();
        std::map<int, size_t> byID;
        // Assigned in table order, so a later mount overwrites an earlier one at the same point
        // and the last index, the visible mount, remains.
        std::map<std::string, size_t> topByMountPoint;
        // The views point into the strings of `entries`, which stay in place for the whole
        // constructor.
        std::set<std::pair<int, std::string_view>> pointsByParent;
        for (size_t i = 0; i < entries.size(); ++i) {
            byID[entries[i].mountID] = i;
            topByMountPoint[entries[i].mountPoint] = i;
            pointsByParent.emplace(entries[i].parentID, entries[i].mountPoint);
        }
        std::vector<bool> coveredBySibling(entries.size(), false);
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string_view folder = entries[i].mountPoint;
            // Tests each folder above the mount point, not the point itself: for "/mnt/a/b" these
            // are "/mnt/a", "/mnt" and "/". One of them mounted under the same parent is enough.
            // Two mounts at the same point are left to `topByMountPoint`.
            while (!coveredBySibling[i] && folder.size() > 1) {
                const size_t slash = folder.rfind('/');
                if (slash == std::string_view::npos) break;
                // Cutting at a leading slash would give an empty string, so one character is kept
                // and "/mnt" becomes "/", which ends the loop after its own test.
                folder = folder.substr(0, slash == 0 ? 1 : slash);
                coveredBySibling[i] = pointsByParent.contains({entries[i].parentID, folder});
            }
        }
        reachable.assign(entries.size(), false);
        for (size_t i = 0; i < entries.size(); ++i) {
            bool ok = topByMountPoint[entries[i].mountPoint] == i && !coveredBySibling[i];
            size_t k = i;
            // Climbs from the mount through its parents, looking for one that is hidden. The step
            // limit ends the climb even if the parent IDs form a ring.
            for (size_t steps = 0; ok && steps <= entries.size(); ++steps) {
                const auto parent = byID.find(entries[k].parentID);
                // The top of the tree is reached when the parent is not in the table or a mount
                // names itself as parent.
                if (parent == byID.end() || parent->second == k) break;
                const size_t p = parent->second;
                // With two mounts stacked on "/data", the upper one has the lower as parent. Equal
                // mount points keep that from counting against the upper one, but a mount at
                // "/data/x" whose parent is the lower one is cut off.
                const bool overmountedBelow = entries[p].mountPoint != entries[k].mountPoint &&
                                              topByMountPoint[entries[p].mountPoint] != p;
                if (overmountedBelow || coveredBySibling[p]) ok = false;
                k = p;
            }
            reachable[i] = ok;
        }
    }

    [[nodiscard]] bool isShown(size_t i) const {
        const Entry& e = table.entries()[i];
        if (!reachable[i]) return false;
        // The root is accepted before the filters, so a system running from an overlay or a
        // subfolder still has a startup volume. It must still be reachable.
        if (e.mountPoint == "/") return true;
        return !isOneOf(pseudoTypes, e.fsType) && !isSystemMountPoint(e.mountPoint) && !isSubfolderBind(e);
    }

    // The shown mount of each file system: the one at "/" when there is one, else the first.
    [[nodiscard]] std::vector<size_t> volumeMounts() const {
        std::map<std::pair<uint32_t, uint32_t>, size_t> chosen;
        // The map is sorted by device number, so the order of first appearance is kept separately.
        // If a file system appears at "/data" and later at "/", the index changes to the one at
        // "/" but its place in the list does not.
        std::vector<std::pair<uint32_t, uint32_t>> order;
        for (size_t i = 0; i < table.entries().size(); ++i) {
            if (!isShown(i)) continue;
            const auto fs = fileSystemOf(table.entries()[i]);
            const auto [it, inserted] = chosen.emplace(fs, i);
            if (inserted)
                order.push_back(fs);
            else if (table.entries()[i].mountPoint == "/")
                it->second = i;
        }
        std::vector<size_t> result;
        for (const auto& fs : order) result.push_back(chosen[fs]);
        return result;
    }
};

bool isNetwork(const Entry& e) { return MountTable::isNetworkType(e.fsType); }

// The capacity of each mount of `table`: those known to answer asked here, the others all at
// once off this thread.
std::vector<std::optional<FileSystemSpace>> spacesOf(const std::vector<const Entry*>& mounts,
                                                     const MountTable& table, const VolumeSources& sources) {
    // One slot per mount, in the order of `mounts`. A slot stays empty when the capacity could not
    // be read or did not arrive in time.
    std::vector<std::optional<FileSystemSpace>> spaces(mounts.size());
    std::vector<bool> hanging(mounts.size());
    std::vector<FileSystemSpace::Asked> hangingPaths;
    for (size_t k = 0; k < mounts.size(); ++k) {
        hanging[k] = table.mayHang(*mounts[k]);
        if (hanging[k])
            hangingPaths.push_back(FileSystemSpace::Asked::mountPointOf(*mounts[k]));
        else
            spaces[k] = sources.space(mounts[k]->mountPoint);
    }
    const std::vector<std::optional<FileSystemSpace>> answers =
        FileSystemSpace::within(hangingPaths, sources.networkTimeout, sources.space);
    // `answers` holds only the mounts that may hang, in the order they were collected, so `n`
    // moves only on those. With `hanging` {false, true, true}, answers 0 and 1 go to slots 1 and
    // 2.
    for (size_t k = 0, n = 0; k < mounts.size(); ++k) {
        if (hanging[k]) spaces[k] = answers[n++];
    }
    return spaces;
}

std::optional<VolumeInfo> describe(const Entry& e, const std::optional<FileSystemSpace>& space,
                                   const BlockDevices& devices) {
    // A total of zero is treated like an unreadable capacity, so callers get no volume without a
    // size.
    if (!space || space->total < 1) return std::nullopt;
    const BlockDevices::Description device = devices.describe(e.source);
    VolumeInfo v;
    v.path = e.mountPoint;
    // An empty label counts as none, and the last folder of the mount point then serves as the
    // name.
    v.name = device.label && !device.label->empty() ? *device.label : lastPathComponent(e.mountPoint);
    v.uuid = device.uuid;
    v.format = e.fsType;
    v.total = space->total;
    // A negative figure is raised to zero, so neither of the two available fields ever falls below
    // it.
    v.available = std::max<int64_t>(space->available, 0);
    v.availableForImportantUsage = v.available;
    v.isInternal = device.isInternal;
    v.isRemovable = device.isRemovable;
    // Either source is enough: the capacity query's flag or the mount's own "ro" option.
    v.isReadOnly = space->isReadOnly || e.hasOption("ro");
    v.isStartup = e.mountPoint == "/";
    v.isNetwork = isNetwork(e);
    return v;
}

// The list's order: the startup volume first, the others by composed name, names equal in that
// form in mount order.
std::vector<VolumeInfo> inListOrder(std::vector<VolumeInfo> volumes) {
    // The sort must be stable, because the input is in mount order and that order decides between
    // equal names.
    std::stable_sort(volumes.begin(), volumes.end(), [](const VolumeInfo& a, const VolumeInfo& b) {
        if (a.isStartup != b.isStartup) return a.isStartup;
        // Canonically equal names are equal here, so they keep their mount order.
        return composedText(a.name) < composedText(b.name);
    });
    return volumes;
}

// The volume of one mount of `table`, its capacity asked as for the list.
std::optional<VolumeInfo> describeOne(const Entry& e, const MountTable& table, const VolumeSources& sources) {
    // The list has exactly one mount, so the result has one slot and `front` is valid. A mount
    // that may hang still gets the timeout.
    return describe(e, spacesOf({&e}, table, sources).front(),
                    BlockDevices(sources.devDiskRoot, sources.sysRoot));
}

} // namespace

std::vector<VolumeInfo> mounted(const VolumeSources& sources) {
    const Mounts mounts(MountTable::read(sources.procRoot));
    // These pointers lead into `mounts.table`, so `mounts` has to outlive every use of them.
    std::vector<const Entry*> chosen;
    for (size_t i : mounts.volumeMounts()) chosen.push_back(&mounts.table.entries()[i]);
    const std::vector<std::optional<FileSystemSpace>> spaces = spacesOf(chosen, mounts.table, sources);
    const BlockDevices devices(sources.devDiskRoot, sources.sysRoot);
    std::vector<VolumeInfo> volumes;
    for (size_t k = 0; k < chosen.size(); ++k) {
        if (auto v = describe(*chosen[k], spaces[k], devices)) volumes.push_back(std::move(*v));
    }
    return inListOrder(std::move(volumes));
}

std::vector<VolumeInfo> local(const std::vector<VolumeInfo>& lastRead, const VolumeSources& sources) {
    const Mounts mounts(MountTable::read(sources.procRoot));
    const BlockDevices devices(sources.devDiskRoot, sources.sysRoot);
    std::vector<VolumeInfo> volumes;
    for (size_t i : mounts.volumeMounts()) {
        const Entry& e = mounts.table.entries()[i];
        if (!mounts.table.mayHang(e)) {
            if (auto v = describe(e, sources.space(e.mountPoint), devices)) volumes.push_back(std::move(*v));
            continue;
        }
        // Path and type must both match. Figures kept for an "nfs" volume are not reused when the
        // table now shows "fuse.sshfs" at the same point.
        const auto kept = std::ranges::find_if(
            lastRead, [&](const VolumeInfo& v) { return v.path == e.mountPoint && v.format == e.fsType; });
        if (kept != lastRead.end()) volumes.push_back(*kept);
    }
    return inListOrder(std::move(volumes));
}

std::vector<std::string> mountPoints(const VolumeSources& sources) {
    const Mounts mounts(MountTable::read(sources.procRoot));
    std::vector<std::string> points;
    for (size_t i : mounts.volumeMounts()) points.push_back(mounts.table.entries()[i].mountPoint);
    return points;
}

std::vector<bool> answering(const std::vector<VolumeInfo>& volumes, const VolumeSources& sources) {
    // The kind as the volume was listed with; the table only says which one holds the home.
    const MountTable table = MountTable::read(sources.procRoot);
    std::vector<bool> hanging;
    std::vector<FileSystemSpace::Asked> hangingPaths;
    for (const VolumeInfo& volume : volumes) {
        const Entry* mount = table.holding(volume.path);
        // If the volume was unmounted since it was listed, `mount` is null or a mount further up.
        // It then does not count as holding the home, and the listed format and network flag
        // decide.
        const bool holdsHome = mount && mount->mountPoint == volume.path && table.holdsHome(*mount);
        hanging.push_back(volume.isNetwork || MountTable::mayHang(volume.format, holdsHome));
        if (hanging.back()) hangingPaths.push_back(FileSystemSpace::Asked::in(volume.path, mount));
    }
    const std::vector<std::optional<FileSystemSpace>> answers =
        FileSystemSpace::within(hangingPaths, sources.networkTimeout, sources.space);
    std::vector<bool> result;
    // Answers are matched to volumes as in `spacesOf`, giving one result per volume. Only those
    // that may hang use up an answer.
    for (size_t k = 0, n = 0; k < volumes.size(); ++k)
        result.push_back(hanging[k] ? answers[n++].has_value() : true);
    return result;
}

bool answersAt(const std::string& path, const VolumeSources& sources) {
    const Mounts mounts(MountTable::read(sources.procRoot));
    const auto& entries = mounts.table.entries();
    const Entry* holding = nullptr;
    // The longest mount point holding the path wins: for "/mnt/nas/a", "/mnt/nas" beats "/".
    for (size_t i = 0; i < entries.size(); ++i)
        if (mounts.reachable[i] && isAtOrUnder(path, entries[i].mountPoint, RootFolder::holdsEveryPath) &&
            (!holding || entries[i].mountPoint.size() >= holding->mountPoint.size()))
            holding = &entries[i];
    if (!holding || !mounts.table.mayHang(*holding)) return true;
    return FileSystemSpace::within({FileSystemSpace::Asked::mountPointOf(*holding)}, sources.networkTimeout,
                                   sources.space)
        .front()
        .has_value();
}

std::optional<VolumeInfo> info(const std::string& mountPoint, const VolumeSources& sources) {
    // Mount points carry no trailing slash, so "/media/usb//" is looked up as "/media/usb". The
    // size test keeps "/" itself.
    std::string wanted = mountPoint;
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    const Mounts mounts(MountTable::read(sources.procRoot));
    const auto& entries = mounts.table.entries();
    // At most one reachable mount exists per mount point, so the first match is the visible one.
    // The list's filters are not applied, so "/boot" can be described too.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (mounts.reachable[i] && entries[i].mountPoint == wanted)
            return describeOne(entries[i], mounts.table, sources);
    }
    return std::nullopt;
}

std::optional<VolumeInfo> containing(const std::string& path, const VolumeSources& sources) {
    // Links are resolved first, because the search below compares text and a link may lead to
    // another volume.
    const std::optional<std::string> resolved = platform::resolvedPath(path);
    if (!resolved) return std::nullopt;
    const std::string& real = *resolved;
    const Mounts mounts(MountTable::read(sources.procRoot));
    const auto& entries = mounts.table.entries();
    std::optional<size_t> best;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!mounts.reachable[i] || !isAtOrUnder(real, entries[i].mountPoint, RootFolder::holdsEveryPath))
            continue;
        if (!best || entries[i].mountPoint.size() >= entries[*best].mountPoint.size()) best = i;
    }
    if (!best) return std::nullopt;
    size_t chosen = *best;
    // Swaps the mount found for the listed one of the same file system: a path under a bind mount
    // at "/srv/docs" is reported as "/" if both share a device number. Without a listed one, as
    // for a tmpfs at "/tmp", the mount itself stays.
    for (size_t i : mounts.volumeMounts()) {
        if (fileSystemOf(entries[i]) == fileSystemOf(entries[*best])) chosen = i;
    }
    return describeOne(entries[chosen], mounts.table, sources);
}

} // namespace pelx::Volumes
