#include "Platform/Trash/TrashVolume.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace pelx {

namespace {

// `f_type` of the file systems known to keep an inode through a rename (linux/magic.h; zfs and
// bcachefs from their own sources).
constexpr int64_t keepingFiles[] = {
    0xEF53,     // ext2, ext3, ext4
    0x58465342, // xfs
    0x9123683E, // btrfs
    0xF2F52010, // f2fs
    0x2FC12FC1, // zfs
    0xCA451A4E, // bcachefs
    0x01021994, // tmpfs
    0x858458F6, // ramfs
};

// `f_type` of the file systems whose `f_fsid` is made from the UUID their superblock holds, so
// that it goes with the disk whatever device it comes as (their statfs in the kernel's sources).
// Not xfs, f2fs, erofs, squashfs, iso9660, udf, vfat or exfat, which make it from the device number.
constexpr int64_t ownIds[] = {
    0xEF53,     // ext2, ext3, ext4: the superblock's UUID, its halves xored
    0x9123683E, // btrfs: the file system's UUID, xored with the subvolume's root
};

bool isOneOf(int64_t type, std::span<const int64_t> kinds) {
    return std::ranges::find(kinds, type) != kinds.end();
}

} // namespace

bool TrashVolume::isSameForCertain(const TrashVolume& now) const {
    if (type != now.type) return false;
    if (uuid && now.uuid) return *uuid == *now.uuid;
    return fileSystem != 0 && fileSystem == now.fileSystem && isOneOf(type, ownIds);
}

bool TrashVolume::keepsFilesOnRename() const { return isOneOf(type, keepingFiles); }

std::optional<TrashVolume> TrashVolume::of(int folder, platform::PlaceResolver& places) {
    DiskUuids uuids(places.sources().devDiskRoot + "/by-uuid");
    return of(folder, places, uuids);
}

std::optional<TrashVolume> TrashVolume::of(int folder, platform::PlaceResolver& places, DiskUuids& uuids) {
    struct stat status {};
    struct statfs system {};
    if (::fstat(folder, &status) != 0 || ::fstatfs(folder, &system) != 0) return std::nullopt;
    uint64_t id = 0;
    static_assert(sizeof system.f_fsid == sizeof id);
    std::memcpy(&id, &system.f_fsid, sizeof id);
    TrashVolume volume{static_cast<uint64_t>(status.st_dev), id, static_cast<int64_t>(system.f_type), {}};
    for (const MountTable::Entry& entry : places.mounts().entries())
        if (makedev(entry.major, entry.minor) == status.st_dev) {
            volume.uuid = uuids.of(entry);
            break;
        }
    return volume;
}

} // namespace pelx
