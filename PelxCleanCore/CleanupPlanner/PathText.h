#pragma once

#include <string>
#include <string_view>

namespace pelx {

// Path texts as the platform's path utilities treat them. Pure text operations on byte paths:
// nothing is resolved and no file is touched.

/// The last component: a trailing "/" is ignored ("/a/b/" gives "b"), "/" gives "/", a text
/// without "/" is returned whole.
[[nodiscard]] std::string lastPathComponent(std::string_view path);

/// The text after the last "." of the name, "" when the name has none (a name that is only a
/// leading dot, such as ".profile", has none either).
[[nodiscard]] std::string pathExtension(std::string_view name);

/// The name without its extension and that "."; a name without extension stays whole.
[[nodiscard]] std::string deletingPathExtension(std::string_view name);

/// An absolute path with doubled "/", "." and ".." components resolved as text and no trailing
/// "/" ("/" stays "/").
[[nodiscard]] std::string standardizedPath(std::string_view path);

} // namespace pelx
