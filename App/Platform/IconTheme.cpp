/*
 * Looks up icon files the way icon themes describe them. For each call find makes a resolver,
 * byName puts the theme and its ancestors in order, theme reads an index.theme, inTheme picks the
 * nearest directory, and holds answers from folder listings. Both holds and theme use the
 * resolver, so they work only while find runs. Listings and parsed themes are kept between calls;
 * the resolver is not.
 */
#include "Platform/IconTheme.h"

#include <QIcon>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string_view>

#include "Platform/Files/RegularFile.h"

namespace pelx {

namespace {

constexpr std::string_view hicolor = "hicolor";
// In order of preference: with the same name in one folder, the PNG wins over the SVG, and that
// over the XPM.
constexpr const char* extensions[] = {".png", ".svg", ".xpm"};
/// An index.theme past this is no theme's: the largest themes' are near 100 KiB.
constexpr uint64_t indexLimit = 1 << 20;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Empty parts are left out, so "a, ,b" split at commas gives "a" and "b", and an empty text gives
// no parts.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const size_t end = std::min(text.find(separator), text.size());
        const std::string_view part = trimmed(text.substr(0, end));
        if (!part.empty()) parts.emplace_back(part);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return parts;
}

// The whole text must be one decimal int: "48" gives 48, while "48px", an empty text or a number
// too large for int gives `otherwise`.
int number(const std::string& text, int otherwise) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : otherwise;
}

/// The groups of an index.theme, each a map of its keys; empty when it cannot be read.
std::map<std::string, std::map<std::string, std::string>> groupsOf(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> groups;
    const std::optional<std::string> text =
        RegularFile::read(path, indexLimit, RegularFile::FinalLink::follow);
    if (!text) return groups;
    std::string group;
    for (const std::string& line : split(*text, '\n')) {
        if (line.starts_with('[') && line.ends_with(']')) {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (group.empty() || line.starts_with('#') || equals == std::string::npos) continue;
        const std::string_view entry(line);
        // The first of two equal keys in a group stands, since try_emplace leaves an existing one
        // alone.
        groups[group].try_emplace(std::string(trimmed(entry.substr(0, equals))),
                                  std::string(trimmed(entry.substr(equals + 1))));
    }
    return groups;
}

} // namespace

IconTheme::Places IconTheme::ofDesktop() {
    Places places;
    const std::string home = environment("HOME");
    const auto absolute = [](const std::string& folder) { return folder.starts_with('/'); };
    if (absolute(home)) places.bases.push_back(home + "/.icons");
    std::string dataHome = environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset. Without an absolute HOME there is no default
    // either, and the folder is left out of the search.
    if (!absolute(dataHome)) dataHome = absolute(home) ? home + "/.local/share" : "";
    if (!dataHome.empty()) places.bases.push_back(dataHome + "/icons");
    std::vector<std::string> dataDirs = split(environment("XDG_DATA_DIRS"), ':');
    std::erase_if(dataDirs, [&](const std::string& folder) { return !absolute(folder); });
    if (dataDirs.empty()) dataDirs = {"/usr/local/share", "/usr/share"};
    for (std::string& folder : dataDirs) {
        while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
        // Trailing slashes are gone by now, so "/usr/share/" and "/usr/share" give the same text
        // and the duplicate is dropped below.
        places.bases.push_back(folder + "/icons");
    }
    if (!dataHome.empty()) places.bases.push_back(dataHome + "/flatpak/exports/share/icons");
    places.bases.push_back("/var/lib/flatpak/exports/share/icons");
    // A folder named twice is searched where it comes first.
    std::set<std::string> seen;
    std::erase_if(places.bases, [&](const std::string& folder) { return !seen.insert(folder).second; });
    places.unthemed = {"/usr/share/pixmaps"};
    places.theme = QIcon::themeName().toStdString();
    if (places.theme.empty()) places.theme = hicolor;
    return places;
}

IconTheme::IconTheme(Places places) : places_(std::move(places)) {}

bool IconTheme::holds(const std::string& folder, const std::string& file) {
    auto listing = listings_.find(folder);
    if (listing == listings_.end()) {
        const std::optional<platform::PlaceResolver::Place> place = resolver_->resolve(folder);
        // No answer is not stored as an empty listing, or the folder would count as empty for the
        // life of this object.
        if (!place) return false;
        std::unordered_set<std::string> names;
        if (place->isFolder) {
            if (DIR* stream = ::opendir(place->path.c_str())) {
                while (const dirent* entry = ::readdir(stream)) names.insert(entry->d_name);
                ::closedir(stream);
            }
        }
        listing = listings_.emplace(folder, std::move(names)).first;
    }
    return listing->second.contains(file);
}

const IconTheme::Theme& IconTheme::theme(const std::string& name) {
    const auto known = themes_.find(name);
    if (known != themes_.end()) return known->second;
    // References into themes_ must stay valid while other themes are added: byName walks one
    // theme's `inherits` while its recursion loads the parents. std::map does not move its
    // elements; a container that does would break that loop.
    Theme& made = themes_[name];
    for (const std::string& base : places_.bases) {
        if (!holds(base + "/" + name, "index.theme")) continue;
        const std::optional<platform::PlaceResolver::Place> index =
            resolver_->resolve(base + "/" + name + "/index.theme");
        if (!index || !index->exists) continue;
        const auto groups = groupsOf(index->path);
        const auto head = groups.find("Icon Theme");
        if (head == groups.end()) continue;
        const auto value = [&](const std::map<std::string, std::string>& keys, const char* key) {
            const auto found = keys.find(key);
            return found != keys.end() ? found->second : std::string();
        };
        made.inherits = split(value(head->second, "Inherits"), ',');
        for (const std::string& folder : split(value(head->second, "Directories"), ',')) {
            const auto group = groups.find(folder);
            if (group == groups.end()) continue;
            const auto& keys = group->second;
            Directory directory;
            directory.name = folder;
            directory.size = number(value(keys, "Size"), 0);
            // Icons drawn for a doubled screen are looked up by their size in pixels elsewhere.
            if (directory.size <= 0 || number(value(keys, "Scale"), 1) != 1) continue;
            const std::string type = value(keys, "Type");
            directory.type = type == "Fixed"      ? Directory::Type::fixed
                             : type == "Scalable" ? Directory::Type::scalable
                                                  : Directory::Type::threshold;
            // Missing or malformed limits fall back to Size, and Threshold to 2: Size=48 with no
            // Type accepts 46 to 50 pixels.
            directory.minimum = number(value(keys, "MinSize"), directory.size);
            directory.maximum = number(value(keys, "MaxSize"), directory.size);
            directory.threshold = number(value(keys, "Threshold"), 2);
            made.directories.push_back(std::move(directory));
        }
        // The first folder with a usable index describes the theme; inTheme still looks for its
        // icons in every base.
        break;
    }
    // Flatpak's exports and some minimal systems have a hicolor without its index.theme.
    if (made.directories.empty() && name == hicolor) {
        for (int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512})
            made.directories.push_back({std::to_string(size) + "x" + std::to_string(size) + "/apps",
                                        Directory::Type::threshold, size, size, size, 2});
        made.directories.push_back({"scalable/apps", Directory::Type::scalable, 128, 1, 1024, 2});
    }
    return made;
}

std::string IconTheme::inTheme(const Theme& theme, const std::string& themeName, const std::string& name,
                               int side) {
    const auto distance = [side](const Directory& directory) {
        int low = directory.size;
        int high = directory.size;
        if (directory.type == Directory::Type::scalable) {
            low = directory.minimum;
            high = directory.maximum;
        } else if (directory.type == Directory::Type::threshold) {
            low = directory.size - directory.threshold;
            high = directory.size + directory.threshold;
        }
        // Zero inside the accepted range, else the pixels to its nearer end: for size 48 with
        // threshold 2 the range is 46 to 50, so side 40 is 6 away, 49 is 0 and 64 is 14.
        return side < low ? low - side : side > high ? side - high : 0;
    };
    std::string nearest;
    int nearestDistance = INT_MAX;
    for (const Directory& directory : theme.directories) {
        const int away = distance(directory);
        // Only a strictly nearer directory is searched, so the first listed wins a tie and the
        // others cost no disk access.
        if (away >= nearestDistance) continue;
        for (const std::string& base : places_.bases) {
            const std::string folder = base + "/" + themeName + "/" + directory.name;
            const auto file = std::ranges::find_if(
                extensions, [&](const char* extension) { return holds(folder, name + extension); });
            if (file == std::end(extensions)) continue;
            nearest = folder + "/" + name + *file;
            nearestDistance = away;
            break;
        }
        if (nearestDistance == 0) break;
    }
    return nearest;
}

std::string IconTheme::find(const std::string& key, int side) {
    if (key.empty() || (!key.starts_with('/') && key.find('/') != std::string::npos)) return {};
    // byName needs the resolver, so it is made first. It is dropped at the end so that a place
    // that timed out is asked again at the next look-up.
    resolver_.emplace(places_.sources);
    const std::string file = key.starts_with('/') ? key : byName(key, side);
    // The path is resolved even when a listing named it, because a listing can be out of date, or
    // name a folder or a dangling link.
    const std::optional<platform::PlaceResolver::Place> place =
        file.empty() ? std::nullopt : resolver_->resolve(file);
    resolver_.reset();
    return place && place->exists && !place->isFolder ? place->path : std::string();
}

std::string IconTheme::byName(std::string name, int side) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    // Only these endings are cut, so "org.example.app" stays whole; the length check keeps a name
    // that is just ".png" from becoming empty.
    for (const char* extension : extensions)
        if (name.size() > 4 && name.ends_with(extension)) name.resize(name.size() - 4);
    // The desktop's theme, then the themes it inherits, depth first, then hicolor.
    std::vector<std::string> order;
    std::set<std::string> seen;
    // Lists a theme, then each parent with its own ancestors: if A inherits B and C, and B
    // inherits D, the order is A, B, D, C. `seen` ends loops, and a name with a slash is passed
    // over because it must be one folder name.
    const auto visit = [&](const auto& self, const std::string& themeName) -> void {
        if (themeName.find('/') != std::string::npos || !seen.insert(themeName).second) return;
        order.push_back(themeName);
        for (const std::string& parent : theme(themeName).inherits) self(self, parent);
    };
    visit(visit, places_.theme);
    visit(visit, std::string(hicolor));
    // A theme that has the icon at any size ends the search, even if a later theme has the exact
    // size.
    for (const std::string& themeName : order)
        if (std::string file = inTheme(theme(themeName), themeName, name, side); !file.empty()) return file;
    // The bases' own top level is searched before the pixmap folders.
    std::vector<std::string> unthemed = places_.bases;
    unthemed.insert(unthemed.end(), places_.unthemed.begin(), places_.unthemed.end());
    for (const std::string& folder : unthemed)
        for (const char* extension : extensions)
            if (holds(folder, name + extension)) return folder + "/" + name + extension;
    return {};
}

} // namespace pelx
