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

constexpr std::array<BaseFolder, 4> baseFolders{{
    {"XDG_DATA_HOME", ".local/share", &XdgFolders::data},
    {"XDG_CONFIG_HOME", ".config", &XdgFolders::config},
    {"XDG_CACHE_HOME", ".cache", &XdgFolders::cache},
    {"XDG_STATE_HOME", ".local/state", &XdgFolders::state},
}};

std::optional<std::string> absoluteValue(const XdgFolders::Lookup& lookup, const char* name) {
    if (!lookup) return std::nullopt;
    const std::optional<std::string> value = lookup(name);
    if (!value || !value->starts_with('/')) return std::nullopt;
    return standardizedPath(*value);
}

} // namespace

XdgFolders XdgFolders::resolve(const std::string& home, const Lookup& lookup,
                               const std::vector<std::string>& userFolders) {
    const std::string standardHome = standardizedPath(home);
    std::array<std::string, baseFolders.size()> defaults;
    std::array<std::optional<std::string>, baseFolders.size()> values;
    for (size_t i = 0; i < baseFolders.size(); ++i) {
        defaults[i] = joinedPath(standardHome, baseFolders[i].defaultName);
        values[i] = absoluteValue(lookup, baseFolders[i].variable);
    }
    XdgFolders folders;
    for (size_t i = 0; i < baseFolders.size(); ++i) {
        std::optional<std::string>& value = values[i];
        const auto covers = [&](const std::string& other) {
            return isAtOrUnder(other, *value, RootFolder::holdsEveryPath);
        };
        bool accepted = value && !isAtOrUnder(standardHome, *value, RootFolder::holdsEveryPath) &&
                        std::ranges::none_of(userFolders, [&](const std::string& folder) {
                            return covers(standardizedPath(folder));
                        });
        for (size_t j = 0; accepted && j < baseFolders.size(); ++j)
            if (j != i && (covers(defaults[j]) || (values[j] && covers(*values[j])))) accepted = false;
        folders.*baseFolders[i].member = accepted ? *value : defaults[i];
    }
    return folders;
}

XdgFolders XdgFolders::of(const std::string& home) {
    Lookup lookup;
    if (standardizedPath(home) == standardizedPath(homeDirectory()))
        lookup = [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        };
    // The user folders live in the settings folder, so that one is found first; a base folder
    // that then turns out to be or hold a folder the user named is ignored like any other.
    std::vector<std::string> userFolders = UserFolders::defaults(home);
    const XdgFolders first = resolve(home, lookup, userFolders);
    if (const std::optional<std::string> text = UserFolders::readUserDirs(first.config))
        std::ranges::move(UserFolders::named(*text, home), std::back_inserter(userFolders));
    return resolve(home, lookup, userFolders);
}

} // namespace pelx::platform
