#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelx {

// Path texts as the platform's path utilities treat them. Pure text operations on byte paths:
// nothing is resolved, no file is touched and bytes are kept as they are. Any thread.

/// `path` without its last component, as the deleting-last-component rule has it: "/a/b" and
/// "/a/b/" give "/a", "/a" and "/" give "/", a name without "/" gives "".
[[nodiscard]] std::string parentPath(std::string_view path);

/// The last component: "/a/b" and "/a/b/" give "b", "/" gives "/", a text without "/" is
/// returned whole, "" gives "".
[[nodiscard]] std::string lastPathComponent(std::string_view path);

/// The pieces of `path` between "/" characters, empty pieces left out ("/" gives none).
[[nodiscard]] std::vector<std::string> pathComponents(std::string_view path);

/// The text after the last "." of the name, "" when the name has none (a name that is only a
/// leading dot, such as ".profile", has none either, and neither has one ending in ".").
[[nodiscard]] std::string pathExtension(std::string_view name);

/// The name without its extension and that "."; a name without extension stays whole.
[[nodiscard]] std::string deletingPathExtension(std::string_view name);

/// `path` without trailing "/" ("/" stays "/").
[[nodiscard]] std::string withoutTrailingSlashes(std::string_view path);

/// `folder` (trailing "/" dropped), "/" and `name`: one "/" between them, also for the root.
[[nodiscard]] std::string joinedPath(std::string_view folder, std::string_view name);

/// An absolute path with doubled "/", "." and ".." components resolved as text and no trailing
/// "/" ("/" stays "/").
[[nodiscard]] std::string standardizedPath(std::string_view path);

/// How a containment test reads the folder "/".
enum class RootFolder {
    literal,        ///< "/" is compared as text like any folder: it holds "/" and "//…" only.
    holdsEveryPath, ///< "/" holds every absolute path.
};

/// Whether `path` is `folder` or lies inside it, compared as text: "/a/b" is in "/a", "/a/bc" is
/// not. Trailing "/" on `folder` are ignored; nothing is standardised or resolved.
[[nodiscard]] bool isAtOrUnder(std::string_view path, std::string_view folder,
                               RootFolder root = RootFolder::literal);

/// Whether `path` lies inside `folder` and is not `folder` itself; otherwise as `isAtOrUnder`.
[[nodiscard]] bool isStrictlyUnder(std::string_view path, std::string_view folder,
                                   RootFolder root = RootFolder::literal);

} // namespace pelx
