#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The distribution's package database as dpkg keeps it on disk (<root>/info/<package>.list:
/// the paths each package installed), read as files: no package tool is ever run.
namespace pelx::PackageDatabase {

/// The package that installed the desktop entry `path` (a name ending in ".desktop"), from the file lists
/// under `root` ("/var/lib/dpkg"); nothing when no list names it or the lists cannot be read. The lists are
/// read once per root and read again when their folder changes; any thread.
[[nodiscard]] std::optional<std::string> owner(const std::string& root, const std::string& path);

/// The paths `package`'s list under `root` names, in its order: its files, and the folders and
/// links it made on the way; nothing when `package` is no package name or the list cannot be read.
/// Any thread.
[[nodiscard]] std::optional<std::vector<std::string>> files(const std::string& root,
                                                            const std::string& package);

/// True when `name` is a well-formed package name (with an optional ":<architecture>"): safe to
/// show inside a command line.
[[nodiscard]] bool isPackageName(std::string_view name);

} // namespace pelx::PackageDatabase
