#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pelx {

/// The contents of a small regular file such as a /proc or /sys entry, read to its end but at
/// most `limit` bytes (the rest is left unread). Opened as `RegularFile::openAt` does, so a FIFO,
/// device or symbolic link never blocks or redirects the read; nothing when it cannot be opened,
/// is not a regular file, or a read fails. Any thread.
[[nodiscard]] std::optional<std::string> readSmallFile(const std::string& path,
                                                       size_t limit = size_t{1} << 24);

/// Reads a small file whole: `name` opened relative to the folder descriptor `folder` (or
/// AT_FDCWD) as `RegularFile::openAt` does and read to the end (files under /proc report size
/// 0). Nothing when the file cannot be opened, is not regular, a read fails, or it holds more
/// than `limit` bytes. Any thread.
[[nodiscard]] std::optional<std::string> readSmallFileAt(int folder, const std::string& name, size_t limit);

} // namespace pelx
