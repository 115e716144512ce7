#include "Platform/Trash/TrashVolume.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include "Platform/Volumes/DiskUuid.h"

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

} // namespace

bool TrashVolume::keepsFilesOnRename() const {
    for (const int64_t kind : keepingFiles)
        if (type == kind) return true;
    return false;
}

std::optional<TrashVolume> TrashVolume::of(int folder, platform::PlaceResolver& places) {
    struct stat status {};
    struct statfs system {};
    if (::fstat(folder, &status) != 0 || ::fstatfs(folder, &system) != 0) return std::nullopt;
    uint64_t id = 0;
    static_assert(sizeof system.f_fsid == sizeof id);
    std::memcpy(&id, &system.f_fsid, sizeof id);
    TrashVolume volume{static_cast<uint64_t>(status.st_dev), id, static_cast<int64_t>(system.f_type), {}};
    for (const MountTable::Entry& entry : places.mounts().entries())
        if (makedev(entry.major, entry.minor) == status.st_dev) {
            volume.uuid = DiskUuid::of(entry, places.sources().devDiskRoot + "/by-uuid");
            break;
        }
    return volume;
}

} // namespace pelx
