#include "Platform/Trash/TrashDisk.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <ranges>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Trash/TrashInfo.h"
#include "Platform/Volumes/DiskUuid.h"

namespace pelx {

TrashDisk::Verdict TrashDisk::recognise(const TrashVolume& noted, const TrashVolume& now,
                                        bool fromBlockDevice, const Slot& slot) {
    using Entry = Slot::Entry;
    // A clone carries its original's UUID and id, and another disk may come as the noted device:
    // its slot, holding another entry, tells it apart.
    if (noted.type != now.type || slot.entry == Entry::another) return Verdict::another;
    if (!fromBlockDevice) return noted.isSame(now) ? Verdict::noted : Verdict::another;
    if (noted.uuid && now.uuid) return *noted.uuid == *now.uuid ? Verdict::noted : Verdict::another;
    if (noted.isSameForCertain(now)) return Verdict::noted;
    if (noted.uuid || now.uuid) return Verdict::unproven;
    // Neither can carry a UUID: the entry this run wrote, and the file it names where one is filed.
    if (slot.filed)
        return ((slot.entry == Entry::ours || slot.entry == Entry::named) && !slot.anotherFile) ||
                       (slot.entry == Entry::empty && slot.notedFile)
                   ? Verdict::noted
                   : Verdict::unproven;
    return slot.entry == Entry::ours ? Verdict::noted : Verdict::unproven;
}

TrashDisk::Verdict TrashDisk::recogniseBySlot(const Slot& slot) {
    if (slot.entry == Slot::Entry::another || slot.anotherFile) return Verdict::another;
    return slot.filed && (slot.notedFile || slot.entry == Slot::Entry::ours) ? Verdict::noted
                                                                             : Verdict::unproven;
}

TrashDisk::Slot::Entry TrashDisk::entryOf(const std::optional<std::string>& contents,
                                          const TrashFolder& folder, const std::string& originalPath,
                                          const std::optional<std::string>& deleted) {
    using Entry = Slot::Entry;
    if (!contents) return Entry::none;
    if (contents->empty()) return Entry::empty;
    const std::optional<std::string> value = TrashInfo::pathValue(*contents);
    if (!value) return Entry::damaged;
    if (folder.originalPath(*value) != originalPath) return Entry::another;
    if (!deleted) return Entry::named;
    return TrashInfo::deletionDate(*contents) == deleted ? Entry::ours : Entry::another;
}

namespace {

/// Every mount that answers through `places` and whose volume `keep` takes, each once by its mount
/// point, latest first; only those made from a block device when `blockOnly`.
std::vector<TrashDisk::Mount> mountsWhere(platform::PlaceResolver& places, bool blockOnly,
                                          const std::function<bool(const TrashVolume&)>& keep) {
    std::vector<TrashDisk::Mount> found;
    DiskUuids uuids(places.sources().devDiskRoot + "/by-uuid");
    // Copied: resolving a place may read the table, which the resolver keeps as it is.
    const std::vector<MountTable::Entry> entries = places.mounts().entries();
    // Latest first: of mounts stacked at one place, the one on top is the one seen there.
    for (const MountTable::Entry& entry : std::views::reverse(entries)) {
        // A disk is made from a block device, or answers as the kernel's own file systems do;
        // another mount that may hang is not asked here.
        const bool fromBlockDevice = DiskUuid::names(entry);
        if ((!fromBlockDevice && (blockOnly || places.mounts().mayHang(entry))) ||
            std::ranges::find(found, entry.mountPoint, &TrashDisk::Mount::top) != found.end())
            continue;
        const std::optional<platform::PlaceResolver::Place> place = places.resolve(entry.mountPoint);
        if (!place || !place->isFolder || place->path != entry.mountPoint) continue;
        const OwnedDescriptor top(
            ::open(place->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!top.valid()) continue;
        const std::optional<TrashVolume> now = TrashVolume::of(top.get(), places, uuids);
        if (!now || !keep(*now)) continue;
        found.push_back({entry.mountPoint, *now, fromBlockDevice, entry.root == "/"});
    }
    return found;
}

} // namespace

std::vector<TrashDisk::Mount> TrashDisk::mountsLike(const TrashVolume& noted,
                                                    platform::PlaceResolver& places) {
    return mountsWhere(places, false, [&](const TrashVolume& now) {
        return now.type == noted.type && !(noted.uuid && now.uuid && *noted.uuid != *now.uuid);
    });
}

std::vector<TrashDisk::Mount> TrashDisk::blockDisks(platform::PlaceResolver& places) {
    return mountsWhere(places, true, [](const TrashVolume&) { return true; });
}

std::string TrashDisk::movedTop(const std::string& path, const std::string& top, const std::string& now) {
    if (top.empty() || top == now || !isAtOrUnder(path, top, RootFolder::holdsEveryPath)) return path;
    const std::string rest = top == "/" ? path.substr(1) : path.substr(std::min(path.size(), top.size() + 1));
    return rest.empty() ? now : joinedPath(now, rest);
}

} // namespace pelx
