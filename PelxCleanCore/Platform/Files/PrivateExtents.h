#pragma once

#include <cstdint>
#include <optional>

namespace pelx::PrivateExtents {

/// What the extent map of one regular file tells about the blocks it shares with clones or
/// snapshots.
struct Sharing {
    /// Bytes held in extents that nothing else shares.
    int64_t privateBytes = 0;
    /// Physical address of the first shared extent; nothing when no extent is shared.
    std::optional<uint64_t> firstSharedPhysical;
    /// A hole lies before the first extent or between two extents. A hole at the end shows as
    /// `mappedEnd` below the file's size.
    bool hasHoles = false;
    /// Logical end of the last extent.
    uint64_t mappedEnd = 0;
};

/// True when the file system holding the open file or folder `fd` can share blocks between
/// files: btrfs, XFS with reflink, bcachefs. Any thread.
[[nodiscard]] bool canShareBlocks(int fd);

/// The whole extent map (FS_IOC_FIEMAP) of the open regular file `fd`, whatever its file
/// system; nothing when the map cannot be read. The caller owns `fd`; any thread.
[[nodiscard]] std::optional<Sharing> sharing(int fd);

/// Bytes of the open regular file `fd` held in extents that no clone or snapshot shares. Only
/// file systems that can share blocks answer (`canShareBlocks`); on any other, or when the map
/// cannot be read, nothing. The caller owns `fd`; any thread.
[[nodiscard]] std::optional<int64_t> privateBytes(int fd);

} // namespace pelx::PrivateExtents
