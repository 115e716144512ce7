#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Volumes/MountTable.h"

namespace pelx {

/// The UUID of a file system made from a block device (ext4, vfat, exfat, ntfs3, xfs, ..., and
/// `fuseblk`: NTFS and exFAT disks mounted through their FUSE daemons), as udev names it. A device
/// number is that of whichever device node a disk comes as, so another disk may take it once the
/// first is unplugged, and many kinds make their own id from it (vfat, exfat) or report none
/// (`fuseblk`): the UUID is what knows a disk again. Stateless; any thread. Reads only the device
/// nodes and udev's links (local device files), never the mounted file system itself.
class DiskUuid {
public:
    /// True for a mount made from a block device, whose UUID `of` reads: its source an absolute
    /// path to a block device numbered as the mount (compared by number, never by name). A mount
    /// of an unnamed device (major 0: FUSE but `fuseblk`, network shares, memory file systems) is
    /// none, and its source, any text its maker chose, is not looked at: it may lead through a
    /// mount that does not answer. Reads the status of the source's device node.
    [[nodiscard]] static bool names(const MountTable::Entry& entry);

    /// The UUID of the file system `entry` mounts: the name of the one link in the folder `links`
    /// (udev's `/dev/disk/by-uuid`) that leads to the block device the entry is made from
    /// (`names`). Devices are compared by number, never by name. Nothing when `entry` is not made
    /// from a block device, no link or more than one leads to it, or the link's name is not a UUID
    /// (`isWellFormed`).
    [[nodiscard]] static std::optional<std::string> of(const MountTable::Entry& entry,
                                                       const std::string& links);

    /// True for the text of a UUID as a link name or a stored note holds it: 1 to 64 ASCII
    /// letters, digits and '-' ("7A3C1B2E3C1AE6F1", "4A1B-2C3D", a 36-character UUID).
    [[nodiscard]] static bool isWellFormed(std::string_view text);
};

} // namespace pelx
