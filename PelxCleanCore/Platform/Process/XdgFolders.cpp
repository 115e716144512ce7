/*
 * Settles a home's four base folders by weighing environment values against the home, the user
 * folders and one another, with a default under the home to fall back on. The core is resolve,
 * which touches the machine only through the lookup and placeOf passed to it. It is run twice by
 * of, because the settings folder must be known before the user folders named inside it can be
 * read. Running it without placeOf, as candidates does, compares paths as text alone.
 */
#include "Platform/Process/XdgFolders.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/UserFolders.h"

namespace pelx::platform {

namespace {

struct BaseFolder {
    const char* variable;
    const char* defaultName;
    std::string XdgFolders::*member;
};

// The position in this table is also the index into defaults and values in resolve.
constexpr std::array<BaseFolder, 4> baseFolders{{
    {"XDG_DATA_HOME", ".local/share", &XdgFolders::data},
    {"XDG_CONFIG_HOME", ".config", &XdgFolders::config},
    {"XDG_CACHE_HOME", ".cache", &XdgFolders::cache},
    {"XDG_STATE_HOME", ".local/state", &XdgFolders::state},
}};

// An empty or relative value such as "cache" counts as unset, so the default applies.
std::optional<std::string> absoluteValue(const XdgFolders::Lookup& lookup, const char* name) {
    if (!lookup) return std::nullopt;
    std::optional<std::string> value = lookup(name);
    if (!value || !value->starts_with('/')) return std::nullopt;
    return value;
}

/// The environment's variables when `home` is the process's own home; none for another.
XdgFolders::Lookup environmentOf(const std::string& home) {
    // The empty lookup makes absoluteValue return nothing for every variable, which leaves another
    // home with its defaults.
    if (standardizedPath(home) != standardizedPath(homeDirectory())) return {};
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
}

} // namespace

std::vector<XdgFolders> XdgFolders::candidates(const std::string& home) {
    const std::vector<std::string> userFolders = UserFolders::defaults(home);
    // For a home other than the process's own, both sets come out equal.
    return {resolve(home, environmentOf(home), userFolders), resolve(home, {}, userFolders)};
}

XdgFolders XdgFolders::resolve(const std::string& home, const Lookup& lookup,
                               const std::vector<std::string>& userFolders,
                               const ConfiguredFolder::PlaceOf& placeOf) {
    const std::string standardHome = standardizedPath(home);
    const ConfiguredFolder homeFolder = ConfiguredFolder::of(home, placeOf);
    std::vector<ConfiguredFolder> users;
    // The defaults lie under the home, so keeping a user folder that holds the home would make
    // them fail the test too.
    for (const std::string& path : userFolders)
        if (ConfiguredFolder user = ConfiguredFolder::of(path, placeOf); !user.holds(homeFolder))
            users.push_back(std::move(user));
    std::array<ConfiguredFolder, baseFolders.size()> defaults;
    std::array<std::optional<ConfiguredFolder>, baseFolders.size()> values;
    // Both arrays must be complete before the first test, since acceptable compares one folder
    // with all the others.
    for (size_t i = 0; i < baseFolders.size(); ++i) {
        defaults[i] = ConfiguredFolder::of(joinedPath(standardHome, baseFolders[i].defaultName), placeOf);
        if (const std::optional<std::string> value = absoluteValue(lookup, baseFolders[i].variable))
            values[i] = ConfiguredFolder::of(*value, placeOf);
    }
    // Base folder `i` keeps clear of the user folders and of every other base, default or value.
    const auto acceptable = [&](size_t i, const ConfiguredFolder& folder) {
        // Values count here even if they are refused themselves: with data and cache both set to
        // "/x", each rules out the other and both get their defaults.
        std::vector<ConfiguredFolder> kept = users;
        for (size_t j = 0; j < baseFolders.size(); ++j) {
            if (j == i) continue;
            kept.push_back(defaults[j]);
            if (values[j]) kept.push_back(*values[j]);
        }
        return folder.keepsClearOf(homeFolder, kept, users) && folder.isOwnFolder();
    };
    XdgFolders folders;
    for (size_t i = 0; i < baseFolders.size(); ++i) {
        const bool accepted = values[i] && acceptable(i, *values[i]);
        const ConfiguredFolder& chosen = accepted ? *values[i] : defaults[i];
        folders.*baseFolders[i].member = chosen.written;
        // A default is chosen untested, so it is tested here before its entries may be read; on
        // failure cache stays set and cacheTarget empty. The test also comes before place is
        // dereferenced.
        if (baseFolders[i].member == &XdgFolders::cache && acceptable(i, chosen))
            folders.cacheTarget = chosen.place->path;
    }
    return folders;
}

XdgFolders XdgFolders::of(const std::string& home, const PlaceResolver::Sources& sources) {
    const Lookup lookup = environmentOf(home);
    const ConfiguredFolder::PlaceOf placeOf = ConfiguredFolder::machinePlaces(sources);
    // The user folders live in the settings folder, so that one is found first; a base folder
    // that then turns out to be, hold or lie in a folder the user named is ignored like any other.
    std::vector<std::string> userFolders = UserFolders::defaults(home);
    // This result serves only to locate user-dirs.dirs. If that file names the settings folder
    // itself as, say, the music folder, the second pass drops the value for ".config".
    const XdgFolders first = resolve(home, lookup, userFolders, placeOf);
    if (const std::optional<std::string> text = UserFolders::readUserDirs(first.config))
        std::ranges::move(UserFolders::named(*text, home), std::back_inserter(userFolders));
    return resolve(home, lookup, userFolders, placeOf);
}

} // namespace pelx::platform
