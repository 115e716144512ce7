#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelx::RegularFile {

/// The whole contents of the regular file at `path`, opened without following a final
/// symbolic link and without blocking on special files. Nothing when the path is no regular
/// file, cannot be read, or holds more than `maximumBytes`. Callable from any thread.
[[nodiscard]] std::optional<std::string> read(const std::string& path, uint64_t maximumBytes);

} // namespace pelx::RegularFile
