#pragma once

#include <string>

namespace pelx {

/// True when `a` and `b` are both regular files with the same bytes (two names of one file
/// included). Each is opened without following a final symbolic link and without blocking, so a
/// link, folder, FIFO or device is never read and gives false, as does any open, status or read
/// failure. Sizes are compared before any byte is read; the contents are compared in 1 MiB blocks
/// at equal offsets, stopping at the first difference, through two blocks kept per calling thread.
/// Both descriptors are released on every path. Callable from any thread. This is the duplicate
/// finder's byte-for-byte check.
[[nodiscard]] bool identicalContents(const std::string& a, const std::string& b);

} // namespace pelx
