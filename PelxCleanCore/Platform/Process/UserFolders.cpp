#include "Platform/Process/UserFolders.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unistd.h>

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

/// The value after a line's "=", as xdg-user-dirs, GLib, Qt and the shell that sources the file
/// read it alike: one double-quoted word, its backslash escapes undone (as xdg-user-dirs writes
/// and reads them), or a bare word (Qt and the shell take those too) holding nothing the shell
/// would read otherwise than Qt (a blank, a quote, a backslash, a "$" past a leading "$HOME", an
/// operator, a "~" after ":"). Nothing for any other value: the readers do not agree on it.
std::optional<std::string> valueOf(std::string_view text) {
    if (text.starts_with('"')) {
        if (text.size() < 2 || !text.ends_with('"')) return std::nullopt;
        std::string value;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '"') return std::nullopt;
            if (text[i] == '\\' && i + 2 < text.size()) ++i;
            value += text[i];
        }
        return value;
    }
    const std::string_view rest = text.starts_with("$HOME") ? text.substr(5) : text;
    if (rest.find_first_of(" \t\"'\\`$;&|<>()") != std::string_view::npos ||
        rest.find(":~") != std::string_view::npos)
        return std::nullopt;
    return std::string(text);
}

/// The absolute folder of each `XDG_<NAME>_DIR=<value>` line, by key, the last line of a key
/// winning: a value of "$HOME" or "$HOME/<path>" lies in the home, one starting with "/" is taken
/// as written, and nothing else in it is expanded. Comments ("#"), lines of any other form and
/// relative values are skipped.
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
        const std::optional<std::string> value = valueOf(line.substr(equals + 1));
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

namespace {

/// The index of the downloads folder in the table: the one folder whose entries are offered.
constexpr size_t downloadsIndex = 2;
static_assert(userFolderTable[downloadsIndex].member == &UserFolders::downloads);
/// The index of the Desktop: its launchers count wherever its line leads.
constexpr size_t desktopIndex = 0;
static_assert(userFolderTable[desktopIndex].member == &UserFolders::desktop);

/// The folders a home's configuration names, and the tests that keep them apart.
struct Candidates {
    ConfiguredFolder home;
    std::vector<ConfiguredFolder> bases;                ///< data, config, cache, state
    std::vector<std::optional<ConfiguredFolder>> lines; ///< each name's line, in table order
    std::vector<ConfiguredFolder> usual;                ///< each name's usual folder
    /// Each name's line when it has one that could be followed, else its usual folder.
    [[nodiscard]] const ConfiguredFolder& named(size_t k) const {
        return lines[k] && lines[k]->place ? *lines[k] : usual[k];
    }
};

/// Why the downloads folder `folder` is no downloads folder of its own; nothing when it is one.
/// `taken` holds the other folders as they turned out, besides what their lines name.
std::optional<UserFolders::DownloadsClash> clashOf(const ConfiguredFolder& folder, const Candidates& c,
                                                   const std::vector<ConfiguredFolder>& taken) {
    using Clash = UserFolders::DownloadsClash;
    const auto clash = [&](Clash::Kind kind, const ConfiguredFolder& other, std::string otherName = {}) {
        const bool same = kind == Clash::Kind::home || kind == Clash::Kind::userFolder;
        return Clash{kind, folder.written, other.written, std::move(otherName),
                     same && folder.written != other.written};
    };
    if (!folder.place) return clash(Clash::Kind::unresolved, folder);
    if (folder.isSame(c.home)) return clash(Clash::Kind::home, c.home);
    if (folder.holds(c.home)) return clash(Clash::Kind::holdsHome, c.home);
    for (const ConfiguredFolder& base : c.bases)
        if (folder.holds(base)) return clash(Clash::Kind::base, base);
    if (folder.isInside(c.bases[2])) return clash(Clash::Kind::inCache, c.bases[2]);
    for (size_t k = 0; k < userFolderTable.size(); ++k) {
        if (k == downloadsIndex) continue;
        for (const ConfiguredFolder* other : {&c.named(k), &taken[k]})
            if (folder.isSame(*other))
                return clash(Clash::Kind::userFolder, *other, userFolderTable[k].defaultName);
    }
    if (folder.place->exists && folder.place->owner != ::geteuid()) {
        Clash system = clash(Clash::Kind::system, folder);
        system.other = folder.place->path;
        return system;
    }
    return std::nullopt;
}

/// Where the entries of `folder` are read: the folder as written, unless it is a link itself;
/// then where it leads. Links above it (a home under "/home" leading to "/var/home") are no
/// reason to show its entries elsewhere.
std::string readPlace(const ConfiguredFolder& folder, const ConfiguredFolder::PlaceOf& placeOf) {
    if (!placeOf) return folder.written;
    const std::optional<PlaceResolver::Place> parent = placeOf(parentPath(folder.written));
    const bool linked =
        !parent || joinedPath(parent->path, lastPathComponent(folder.written)) != folder.place->path;
    return linked ? folder.place->path : folder.written;
}

} // namespace

UserFolders UserFolders::resolve(const std::optional<std::string>& userDirs, const std::string& home,
                                 const XdgFolders& xdg, const ConfiguredFolder::PlaceOf& placeOf) {
    const std::string standardHome = standardizedPath(home);
    const auto folderOf = [&](const std::string& path) { return ConfiguredFolder::of(path, placeOf); };
    Candidates c{folderOf(home),
                 {folderOf(xdg.data), folderOf(xdg.config), folderOf(xdg.cache), folderOf(xdg.state)},
                 {},
                 {}};
    // The cache folder's entries are cleaned: no user folder may lie there. A user folder may lie
    // in another one ("~/Documents/Downloads"): each is then kept as itself.
    const std::vector<ConfiguredFolder> interiors{c.bases[2]};
    const auto entries = userDirs ? lines(*userDirs, home) : decltype(lines("", "")){};
    for (const UserFolder& folder : userFolderTable) {
        const auto entry = entries.find(folder.key);
        c.lines.push_back(entry == entries.end() ? std::nullopt : std::optional(folderOf(entry->second)));
        c.usual.push_back(folderOf(joinedPath(standardHome, folder.defaultName)));
    }
    UserFolders folders;
    // What each folder turned out to be; an absent folder meets nothing.
    std::vector<ConfiguredFolder> taken = c.usual;
    for (size_t k = 0; k < userFolderTable.size(); ++k) {
        if (k == downloadsIndex || !c.lines[k]) continue;
        const ConfiguredFolder& line = *c.lines[k];
        if (line.isSame(c.home)) {
            taken[k] = {};
            continue;
        }
        // The downloads folder yields to every other: it is no rival here.
        bool shared = false;
        for (size_t other = 0; other < userFolderTable.size(); ++other)
            shared = shared || (other != k && other != downloadsIndex && line.isSame(c.named(other)));
        if (!shared && line.keepsClearOf(c.home, c.bases, interiors)) taken[k] = line;
    }
    // The desktop shows the launchers of the folder the line names, whatever else that folder is;
    // one above the home is no folder of the user's. A line that cannot be followed keeps its
    // place: what lies there cannot be read, and must not pass for the usual folder's launchers.
    // A line naming no folder (missing, a file) gets the home, as xdg-user-dirs gives it at login.
    const std::optional<ConfiguredFolder>& desktopLine = c.lines[desktopIndex];
    const bool aboveHome = desktopLine && desktopLine->holds(c.home) && !desktopLine->isSame(c.home);
    if (!desktopLine || aboveHome)
        folders.desktopLaunchers = c.usual[desktopIndex].written;
    else if (desktopLine->place && !desktopLine->place->isFolder)
        folders.desktopLaunchers = c.home.written;
    else
        folders.desktopLaunchers = desktopLine->written;
    for (size_t k = 0; k < userFolderTable.size(); ++k) {
        std::optional<std::string>& result = folders.*userFolderTable[k].member;
        if (k == downloadsIndex) {
            const ConfiguredFolder& downloads = c.named(k);
            folders.downloadsClash = clashOf(downloads, c, taken);
            if (folders.downloadsClash) continue;
            result = downloads.written;
            folders.downloadsTarget = readPlace(downloads, placeOf);
            folders.downloadsPlace = downloads.place->path;
            folders.places.push_back(downloads.place->path);
            continue;
        }
        if (taken[k].written.empty()) continue;
        result = taken[k].written;
        if (taken[k].place) folders.places.push_back(taken[k].place->path);
    }
    return folders;
}

UserFolders UserFolders::of(const std::string& home, const PlaceResolver::Sources& sources) {
    const XdgFolders xdg = XdgFolders::of(home, sources);
    return resolve(readUserDirs(xdg.config), home, xdg, ConfiguredFolder::machinePlaces(sources));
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
