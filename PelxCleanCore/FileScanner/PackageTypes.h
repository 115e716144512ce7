#pragma once

#include <string>
#include <unordered_set>

namespace pelx::PackageTypes {

/// The lower-case extensions that make a folder a package (45 of them, the repository stores
/// ".git", ".hg" and ".svn" included). Built once on first
/// use, thread-safe, never changed.
[[nodiscard]] const std::unordered_set<std::string>& extensions();

/// True when the folder name contains a "." and the text after its last "." (a leading dot
/// included), lower-cased, is a package extension.
[[nodiscard]] bool isPackageName(std::string_view name);

} // namespace pelx::PackageTypes
