#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelx {

/// `path` without its last component, as the deleting-last-component rule has it: "/a/b" and
/// "/a/b/" give "/a", "/a" and "/" give "/", a name without "/" gives "". Bytes are kept as they are.
[[nodiscard]] std::string parentPath(std::string_view path);

/// The last component: "/a/b" and "/a/b/" give "b", "/" gives "/", a name without "/" is itself.
[[nodiscard]] std::string finalPathComponent(std::string_view path);

/// The pieces of `path` between "/" characters, empty pieces left out ("/" gives none).
[[nodiscard]] std::vector<std::string> pathComponents(std::string_view path);

} // namespace pelx
