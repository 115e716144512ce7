#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pelx {

/// Reads a small file whole: opened relative to the folder descriptor `folder` (or AT_FDCWD)
/// with O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC and read only when fstat says it is a regular file,
/// so a FIFO, device or symbolic link never blocks or redirects the read. Reads to the end
/// (files under /proc report size 0). Nothing when the file cannot be opened, is not regular,
/// a read fails, or it holds more than `limit` bytes. Callable from any thread.
[[nodiscard]] std::optional<std::string> readSmallFileAt(int folder, const std::string& name, size_t limit);

} // namespace pelx
