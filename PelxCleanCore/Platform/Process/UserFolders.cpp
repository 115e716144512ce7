#include "Platform/Process/UserFolders.h"

#include <string_view>

#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"
#include "Platform/Process/ProcessFolders.h"

namespace pelx::platform {

namespace {

// The file is a few hundred bytes; anything far larger is not one.
constexpr size_t userDirsLimit = 64 * 1024;

/// The text between the double quotes of `quoted`, with the shell's backslash escapes undone;
/// nothing when it is not one double-quoted word.
std::optional<std::string> unquoted(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    std::string value;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '"') return std::nullopt;
        if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
        value += quoted[i];
    }
    return value;
}

} // namespace

std::vector<std::string> parseUserDirs(const std::string& text, const std::string& home) {
    const std::string folder = withoutTrailingSlashes(home);
    std::vector<std::string> folders;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        if (!key.starts_with("XDG_") || !key.ends_with("_DIR") || key.size() <= 8) continue;
        const std::optional<std::string> value = unquoted(line.substr(equals + 1));
        if (!value) continue;
        std::string path;
        if (*value == "$HOME" || value->starts_with("$HOME/"))
            path = folder == "/" ? value->substr(5) : folder + value->substr(5);
        else if (value->starts_with("/"))
            path = *value;
        else
            continue;
        path = withoutTrailingSlashes(path);
        if (!path.empty() && path != folder) folders.push_back(std::move(path));
    }
    return folders;
}

std::vector<std::string> userFolders(const std::string& home) {
    if (const std::optional<std::string> text =
            readSmallFile(configHomeOf(home) + "/user-dirs.dirs", userDirsLimit)) {
        std::vector<std::string> named = parseUserDirs(*text, home);
        if (!named.empty()) return named;
    }
    std::vector<std::string> folders;
    for (const char* name :
         {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
        folders.push_back(joinedPath(home, name));
    return folders;
}

} // namespace pelx::platform
