#pragma once

#include <optional>
#include <string>

namespace pelx::platform {

/// True when `folder` lies below `base` and one of its folders after `base`, `folder` itself
/// included, is a symbolic link: a path built under `base` would then name something elsewhere.
/// `base` itself is not examined. Stops at the first component that does not exist (false), and
/// is false when `folder` does not begin with `base` followed by "/". Any thread.
[[nodiscard]] bool passesThroughLink(const std::string& base, const std::string& folder);

/// `path` with every link and "." or ".." resolved (realpath); nothing when it cannot be: a
/// missing component, a dangling link or a loop, a folder that cannot be searched. Any thread.
[[nodiscard]] std::optional<std::string> resolvedPath(const std::string& path);

} // namespace pelx::platform
