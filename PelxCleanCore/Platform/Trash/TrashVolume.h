#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Volumes/DiskUuids.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// The file system a Trash folder lies on, as noted before an item moves into it, so that the
/// next start settles the move only on that file system: a disk unplugged, with its mount point
/// now an empty folder, or another disk mounted there, is not taken for the one the item went to.
/// The device number alone may change when a disk comes back (another device node, a file system
/// that numbers its mounts), and another disk may come as the same device node, so the file
/// system's own id, where it reports one, stands for it too, and for a file system made from a
/// block device, the UUID udev names its disk by. A plain value.
struct TrashVolume {
    uint64_t device = 0;     ///< `st_dev` of the Trash folder
    uint64_t fileSystem = 0; ///< `f_fsid` of its file system; 0 when it reports none
    int64_t type = 0;        ///< `f_type` of its file system
    /// The UUID of a file system made from a block device (`DiskUuid`); nothing for any other
    /// kind, where it could not be read, and in older notes.
    std::optional<std::string> uuid;

    /// The volume of the folder open at `folder`, its `uuid` read when the mount of its device in
    /// `places`' mount table is made from a block device (udev's links from `places`' sources);
    /// nothing when the folder cannot be examined. The mount table is read as text: no mount is
    /// asked. Any thread; a folder on a FUSE mount is open only where that mount answered, off the
    /// main thread, and so is its UUID read.
    [[nodiscard]] static std::optional<TrashVolume> of(int folder, platform::PlaceResolver& places);
    /// The same, its UUID from `uuids` (one run's, which reads udev's links once while they stay).
    [[nodiscard]] static std::optional<TrashVolume> of(int folder, platform::PlaceResolver& places,
                                                       DiskUuids& uuids);

    /// True when `now` is this file system: of the same type, and, where both carry a UUID, of
    /// the same UUID; otherwise with the same device number or the same file system id.
    [[nodiscard]] bool isSame(const TrashVolume& now) const {
        if (type != now.type) return false;
        // Both read positively: the UUIDs alone say, whatever device node either came as.
        if (uuid && now.uuid) return *uuid == *now.uuid;
        return device == now.device || (fileSystem != 0 && fileSystem == now.fileSystem);
    }

    /// True when `now` is positively this file system, as it must be where a device number may
    /// name another disk: of the same type, and, where both carry a UUID, of the same UUID;
    /// otherwise of the same non-zero id on a kind that makes its id from its own superblock's
    /// (ext2/3/4, btrfs). A device number proves nothing, nor does an id made from it (vfat,
    /// exfat, xfs, f2fs, iso9660, udf, ...) or one made up at each mount (tmpfs, FUSE).
    [[nodiscard]] bool isSameForCertain(const TrashVolume& now) const;

    /// True when the file system numbers its files for good and a rename keeps the file (its
    /// inode number and birth time): there another number, or another birth time under the same
    /// number, is another file. Not so on vfat and exfat (numbers made up at each mount), FUSE
    /// (the daemon's numbers) or overlay (a rename copies a lower file up: a new birth time), nor
    /// on any kind not known here.
    [[nodiscard]] bool keepsFilesOnRename() const;

    friend auto operator<=>(const TrashVolume&, const TrashVolume&) = default;
};

} // namespace pelx
