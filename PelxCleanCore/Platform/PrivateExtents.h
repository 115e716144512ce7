#pragma once

#include <cstdint>
#include <optional>

namespace pelx::PrivateExtents {

/// Bytes of the open regular file `fd` held in extents that no clone or snapshot shares, from
/// the extent map (FS_IOC_FIEMAP). Only file systems that can share blocks answer: btrfs, XFS
/// with reflink, bcachefs; on any other, or when the map cannot be read, nothing. The caller
/// owns `fd`; any thread.
[[nodiscard]] std::optional<int64_t> privateBytes(int fd);

} // namespace pelx::PrivateExtents
