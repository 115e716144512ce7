#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Volumes/MountTable.h"

namespace pelx {

/// The UUID of a FUSE block file system (`fuseblk`: NTFS and exFAT disks mounted through their
/// FUSE daemons), as udev names it: such a file system reports no id of its own, and its device
/// number is that of whichever device node the disk comes back as, so the UUID is what knows it
/// again after it was unplugged or the machine restarted. Stateless; any thread. Reads only the
/// device nodes and udev's links (local device files), never the mounted file system itself.
class DiskUuid {
public:
    /// True for the mounts whose UUID `of` reads: `fuseblk` only. A plain FUSE file system
    /// (`fuse`, `fuse.sshfs`, ...) has no block device, and its source is any text its daemon chose.
    [[nodiscard]] static bool names(const MountTable::Entry& entry);

    /// The UUID of the file system `entry` mounts: the name of the one link in the folder `links`
    /// (udev's `/dev/disk/by-uuid`) that leads to the block device the entry's source names, that
    /// device being the one the entry mounts (the same device number). Devices are compared by
    /// number, never by name. Nothing when `entry` is not `fuseblk`, its source is not an absolute
    /// path to that block device, no link or more than one leads to it, or the link's name is not
    /// a UUID (`isWellFormed`).
    [[nodiscard]] static std::optional<std::string> of(const MountTable::Entry& entry,
                                                       const std::string& links);

    /// True for the text of a UUID as a link name or a stored note holds it: 1 to 64 ASCII
    /// letters, digits and '-' ("7A3C1B2E3C1AE6F1", "4A1B-2C3D", a 36-character UUID).
    [[nodiscard]] static bool isWellFormed(std::string_view text);
};

} // namespace pelx
