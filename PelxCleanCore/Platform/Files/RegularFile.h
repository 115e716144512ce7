#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "Platform/Files/OwnedDescriptor.h"

namespace pelx::RegularFile {

/// Opens `name`, relative to the folder descriptor `folder` (AT_FDCWD for a plain path), for
/// reading the way every read of the system opens files: O_RDONLY | O_NONBLOCK | O_NOFOLLOW |
/// O_CLOEXEC | O_NOCTTY and `extraFlags`, so a FIFO or device never blocks and a final symbolic
/// link is never followed. The descriptor only when fstat says regular file, with that status in
/// `status` when given; else an invalid descriptor with `errno` set (the open's or fstat's error,
/// ELOOP for a final link, EINVAL for anything but a regular file). Any thread.
[[nodiscard]] OwnedDescriptor openAt(int folder, const std::string& name, struct stat* status = nullptr,
                                     int extraFlags = 0);

/// What `readToEnd` does with a file that holds more than its limit.
enum class Overflow {
    refuse, ///< nothing
    cut,    ///< the first `limit` bytes
};

/// Reads the open file `fd` from its position to its end (EINTR retried). Nothing when a read
/// fails; more than `limit` bytes as `overflow` says. With `cut`, reading stops at the limit.
[[nodiscard]] std::optional<std::string> readToEnd(int fd, size_t limit, Overflow overflow);

/// Whether a read takes a final symbolic link to the file it names.
enum class FinalLink {
    refuse, ///< a link is no regular file (ELOOP)
    follow, ///< the file at the end of the links counts, still only when it is a regular file
};

/// Opens the regular file at `path` as `openAt` does; with `follow` without O_NOFOLLOW, so the
/// file at the end of its links counts (still non-blocking, checked with fstat after the links).
/// Any thread.
[[nodiscard]] OwnedDescriptor open(const std::string& path, FinalLink link, struct stat* status = nullptr);

/// The whole contents of the regular file at `path`, opened as `openAt` does (with `follow`,
/// without O_NOFOLLOW: still non-blocking, and checked with fstat after the links). Nothing when
/// the path is no regular file, cannot be read, holds more than `maximumBytes`, or grew past the
/// size fstat reported while it was read (refused, never cut). Any thread.
[[nodiscard]] std::optional<std::string> read(const std::string& path, uint64_t maximumBytes,
                                              FinalLink link = FinalLink::refuse);

} // namespace pelx::RegularFile
