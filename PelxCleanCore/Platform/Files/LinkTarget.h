#pragma once

#include <optional>
#include <string>

namespace pelx {

/// What the symbolic link at `path` holds, as written; nothing when `path` is no link, cannot be
/// read or holds a target too long for a path. Reads the link only, never where it leads; as slow
/// as the file system holding `path`. Any thread.
[[nodiscard]] std::optional<std::string> linkTarget(const std::string& path);

} // namespace pelx
