/*
 * Builds the list of a home's per-application folders from fixed sandbox paths and the XDG
 * folders, passing each through one step that drops repeats and derives the shown form.
 */
#include "Applications/UserDataPlace.h"

#include <algorithm>

#include "Platform/Files/PathComponents.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx {

std::vector<UserDataPlace> UserDataPlace::of(const std::string& home) {
    const std::string base = withoutTrailingSlashes(home);
    const auto shown = [&](const std::string& folder) {
        // The slash test keeps siblings apart: with base "/home/u", "/home/u/.config" becomes
        // "~/.config", while "/home/u2/x" stays absolute.
        if (folder.size() > base.size() && folder.starts_with(base) && folder[base.size()] == '/')
            return "~" + folder.substr(base == "/" ? 0 : base.size());
        return folder;
    };
    const platform::XdgFolders xdg = platform::XdgFolders::of(home);
    std::vector<UserDataPlace> places;
    const auto add = [&](const std::string& folder, Naming naming) {
        // Compared as exact text; the first naming wins, so a data folder equal to the settings
        // folder adds no second place.
        if (std::ranges::find(places, folder, &UserDataPlace::folder) == places.end())
            places.push_back({folder, shown(folder), naming});
    };
    add(joinedPath(base, ".var/app"), Naming::flatpakId);
    add(joinedPath(base, "snap"), Naming::snapName);
    add(xdg.config, Naming::identifierOrName);
    add(xdg.data, Naming::identifierOrName);
    add(xdg.cache, Naming::identifierOrName);
    add(xdg.state, Naming::identifierOrName);
    add(joinedPath(xdg.config, "autostart"), Naming::desktopFile);
    add(joinedPath(xdg.data, "applications"), Naming::menuEntry);
    return places;
}

} // namespace pelx
