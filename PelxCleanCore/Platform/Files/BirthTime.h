#pragma once

#include <cstdint>
#include <optional>
#include <sys/stat.h>

namespace pelx {

/// When the item `name` names under the folder `folder` (a descriptor, or AT_FDCWD with a path)
/// was made, in nanoseconds since 1970, without following a final link or triggering an
/// automount. Nothing when the file system does not report it (`statx` leaves STATX_BTIME out
/// of its mask) or the item cannot be examined. A birth time survives renames, `chmod` and new
/// hard links, unlike the status change time. Any thread.
[[nodiscard]] std::optional<int64_t> birthTimeAt(int folder, const char* name);

/// The birth time in an answer of `statx` that asked for STATX_BTIME, as `birthTimeAt` gives it.
[[nodiscard]] std::optional<int64_t> birthTimeOf(const struct statx& status);

} // namespace pelx
