#pragma once

#include <string>
#include <vector>

namespace pelx::platform {

/// The XDG user folders of `home` (desktop, documents, downloads, music, pictures, public,
/// templates, videos): the folders `<configHomeOf(home)>/user-dirs.dirs` names when it names any
/// ("$HOME/..." or absolute values; an entry that is the home itself means the folder is turned
/// off and is left out), else `<home>/` followed by each of the eight usual English names.
/// Reads that one small file; any thread.
[[nodiscard]] std::vector<std::string> userFolders(const std::string& home);

/// The folders named by the text of a user-dirs.dirs file (lines `XDG_<NAME>_DIR="<value>"`),
/// "$HOME" read as `home`; lines of any other form are skipped.
[[nodiscard]] std::vector<std::string> parseUserDirs(const std::string& text, const std::string& home);

} // namespace pelx::platform
