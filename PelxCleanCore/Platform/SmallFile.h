#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pelx {

/// The contents of a small regular file such as a /proc or /sys entry, read to its end but at
/// most `limit` bytes. Opened without following a final symbolic link and without blocking;
/// nothing when it cannot be opened, is not a regular file, or a read fails. Any thread.
[[nodiscard]] std::optional<std::string> readSmallFile(const std::string& path,
                                                       size_t limit = size_t{1} << 24);

} // namespace pelx
