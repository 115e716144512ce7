#include "Platform/Process/UserFolders.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "Base/Trimmed.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"

namespace pelx::platform {

namespace {

// The file is a few hundred bytes; anything far larger is not one.
constexpr size_t userDirsLimit = 64 * 1024;

struct UserFolder {
    std::string_view key;
    const char* defaultName;
    std::optional<std::string> UserFolders::*member;
};

constexpr std::array<UserFolder, 8> userFolderTable{{
    {"XDG_DESKTOP_DIR", "Desktop", &UserFolders::desktop},
    {"XDG_DOCUMENTS_DIR", "Documents", &UserFolders::documents},
    {"XDG_DOWNLOAD_DIR", "Downloads", &UserFolders::downloads},
    {"XDG_MUSIC_DIR", "Music", &UserFolders::music},
    {"XDG_PICTURES_DIR", "Pictures", &UserFolders::pictures},
    {"XDG_PUBLICSHARE_DIR", "Public", &UserFolders::publicShare},
    {"XDG_TEMPLATES_DIR", "Templates", &UserFolders::templates},
    {"XDG_VIDEOS_DIR", "Videos", &UserFolders::videos},
}};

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

/// The absolute folder of each `XDG_<NAME>_DIR` line, by key, the last line of a key winning;
/// lines of any other form, and relative values, are skipped.
std::map<std::string, std::string, std::less<>> lines(const std::string& text, const std::string& home) {
    const std::string folder = standardizedPath(home);
    std::map<std::string, std::string, std::less<>> entries;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        if (!key.starts_with("XDG_") || !key.ends_with("_DIR") || key.size() <= 8) continue;
        const std::optional<std::string> value = unquoted(line.substr(equals + 1));
        if (!value) continue;
        std::string path;
        if (*value == "$HOME" || value->starts_with("$HOME/"))
            path = folder + "/" + value->substr(5);
        else if (value->starts_with("/"))
            path = *value;
        else
            continue;
        entries[std::string(key)] = standardizedPath(path);
    }
    return entries;
}

} // namespace

std::vector<std::string> UserFolders::all() const {
    std::vector<std::string> folders;
    for (const UserFolder& folder : userFolderTable)
        if (const std::optional<std::string>& path = this->*folder.member) folders.push_back(*path);
    return folders;
}

UserFolders UserFolders::resolve(const std::optional<std::string>& userDirs, const std::string& home,
                                 const XdgFolders& xdg, const ConfiguredFolder::PlaceOf& placeOf) {
    const std::string standardHome = standardizedPath(home);
    const auto folderOf = [&](const std::string& path) { return ConfiguredFolder::of(path, placeOf); };
    const ConfiguredFolder homeFolder = folderOf(home);
    const std::vector<ConfiguredFolder> bases{folderOf(xdg.data), folderOf(xdg.config), folderOf(xdg.cache),
                                              folderOf(xdg.state)};
    // The cache folder's entries are cleaned: no user folder may lie there. A user folder may lie
    // in another one ("~/Documents/Downloads"): each is then kept as itself.
    const std::vector<ConfiguredFolder> interiors{bases[2]};
    const auto entries = userDirs ? lines(*userDirs, home) : decltype(lines("", "")){};
    // The folder each name's line names, in table order.
    std::vector<std::optional<ConfiguredFolder>> named;
    for (const UserFolder& folder : userFolderTable) {
        const auto entry = entries.find(folder.key);
        named.push_back(entry == entries.end() ? std::nullopt : std::optional(folderOf(entry->second)));
    }
    UserFolders folders;
    for (size_t k = 0; k < userFolderTable.size(); ++k) {
        std::optional<std::string>& result = folders.*userFolderTable[k].member;
        result = joinedPath(standardHome, userFolderTable[k].defaultName);
        if (!named[k]) continue;
        const ConfiguredFolder& line = *named[k];
        if (line.isSame(homeFolder)) {
            result = std::nullopt;
            continue;
        }
        bool shared = false;
        for (size_t other = 0; other < userFolderTable.size(); ++other)
            shared = shared || (other != k && named[other] && line.isSame(*named[other]));
        if (!shared && line.keepsClearOf(homeFolder, bases, interiors)) result = line.written;
    }
    return folders;
}

UserFolders UserFolders::of(const std::string& home) {
    const XdgFolders xdg = XdgFolders::of(home);
    return resolve(readUserDirs(xdg.config), home, xdg, ConfiguredFolder::machinePlaces());
}

std::vector<std::string> UserFolders::defaults(const std::string& home) {
    const std::string standardHome = standardizedPath(home);
    std::vector<std::string> folders;
    for (const UserFolder& folder : userFolderTable)
        folders.push_back(joinedPath(standardHome, folder.defaultName));
    return folders;
}

std::vector<std::string> UserFolders::named(const std::string& userDirs, const std::string& home) {
    const std::string standardHome = standardizedPath(home);
    std::vector<std::string> folders;
    for (auto& [key, path] : lines(userDirs, home))
        if (path != standardHome) folders.push_back(path);
    return folders;
}

std::optional<std::string> UserFolders::readUserDirs(const std::string& configFolder) {
    return readSmallFile(configFolder + "/user-dirs.dirs", userDirsLimit);
}

} // namespace pelx::platform
