#include "Applications/LeftoverFinder.h"

#include <algorithm>

#include "Applications/AppInventory.h"
#include "Applications/UserDataPlace.h"
#include "Base/TextOrder.h"
#include "Base/Utf8.h"
#include "Platform/Applications/FlatpakInstallation.h"
#include "Platform/Applications/SnapInstallation.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"

namespace pelx::LeftoverFinder {
namespace {

std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) dot = text.size();
        if (dot > start) result.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return result;
}

std::string joined(const std::vector<std::string_view>& parts, size_t count) {
    std::string result;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) result += '.';
        result += parts[i];
    }
    return result;
}

bool dotPrefixed(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == '.';
}

bool isKnown(const std::string& identifier, const std::vector<std::string>& installed,
             const Resolver& resolver) {
    const std::string lower = lowercased(identifier);
    if (lower.starts_with("com.apple.")) return true;
    for (const std::string& bundleID : installed)
        if (lower == bundleID || dotPrefixed(lower, bundleID) || dotPrefixed(bundleID, lower)) return true;

    const auto lowerPieces = pieces(lower);
    const std::string vendor = joined(lowerPieces, std::min<size_t>(2, lowerPieces.size()));
    for (const std::string& bundleID : installed)
        if (dotPrefixed(bundleID, vendor)) return true;

    if (!resolver) return false;
    const auto asFound = pieces(identifier);
    for (size_t count = asFound.size(); count >= 3; --count) {
        // The first question uses the name exactly as found, empty pieces included.
        if (resolver(count == asFound.size() ? identifier : joined(asFound, count))) return true;
    }
    return false;
}

} // namespace

bool looksLikeIdentifier(std::string_view name) {
    const std::string lower = lowercased(name);
    const bool prefixed = std::any_of(prefixes.begin(), prefixes.end(),
                                      [&](std::string_view prefix) { return lower.starts_with(prefix); });
    return prefixed && pieces(name).size() >= 3 && name.find(' ') == std::string_view::npos;
}

std::vector<Leftover> find(const std::vector<InstalledApp>& installed, const std::string& home,
                           int64_t minimumSize, const Resolver& resolver) {
    std::vector<std::string> installedIDs;
    for (const InstalledApp& app : installed) installedIDs.push_back(lowercased(app.bundleID));

    std::vector<Leftover> leftovers;
    for (const LibraryLocation& row : AppInventory::locations()) {
        if (row.dir == "Library/LaunchAgents" || row.dir == "Library/Preferences/ByHost") continue;
        // A linked Library folder would put other places' entries up for removal.
        if (platform::passesThroughLink(home, home + "/" + row.dir)) continue;
        auto names = FolderListing::names(home + "/" + row.dir);
        if (!names) continue;
        std::sort(names->begin(), names->end(), textLess);
        for (const std::string& name : *names) {
            const std::string stem(row.stem(name));
            if (!looksLikeIdentifier(stem) || isKnown(stem, installedIDs, resolver)) continue;
            std::string path = home + "/" + row.dir + "/" + name;
            const auto measurement = Measure::item(path);
            if (!measurement || measurement->allocated < minimumSize) continue;
            leftovers.push_back({std::move(path), stem, row.dir, *measurement});
        }
    }
    std::stable_sort(leftovers.begin(), leftovers.end(), [](const Leftover& a, const Leftover& b) {
        return a.measurement.allocated > b.measurement.allocated;
    });
    return leftovers;
}

HomeSearch findInHome(const InstalledInventory& inventory, const std::string& home, int64_t minimumSize,
                      const Resolver& resolver) {
    const std::vector<UserDataPlace> places = UserDataPlace::of(home);
    std::string looked;
    for (const UserDataPlace& place : places) {
        if (place.naming == UserDataPlace::Naming::desktopFile) continue;
        looked += (looked.empty() ? "" : ", ") + place.location;
    }
    HomeSearch search;
    if (inventory.apps.empty()) {
        search.note =
            L("No installed application was found, so no data can be told to belong to a removed one. "
              "Looked for applications in the desktop's application folders, Flatpak, Snap and "
              "AppImage folders.");
        search.complete = false;
        return search;
    }
    const bool everySourceRead =
        inventory.flatpaksRead && inventory.snapsRead && inventory.desktopEntriesRead;
    std::vector<Leftover> sandboxed = {};
    search.leftovers = find(inventory.apps, home, minimumSize, resolver);
    std::vector<std::string> installedIDs;
    for (const std::string& id : inventory.identifiers()) installedIDs.push_back(id);
    for (const UserDataPlace& place : places) {
        using Naming = UserDataPlace::Naming;
        if (place.naming == Naming::desktopFile) continue;
        if ((place.naming == Naming::flatpakId && !inventory.flatpaksRead) ||
            (place.naming == Naming::snapName && !inventory.snapsRead) ||
            (place.naming == Naming::identifierOrName && !everySourceRead))
            continue;
        if (platform::passesThroughLink(home, place.folder)) continue;
        auto names = FolderListing::names(place.folder);
        if (!names) continue;
        std::sort(names->begin(), names->end(), textLess);
        for (const std::string& name : *names) {
            const bool orphan = place.naming == Naming::flatpakId
                                    ? isFlatpakId(name) && !inventory.flatpakIds.contains(name)
                                : place.naming == Naming::snapName
                                    ? isSnapName(name) && !inventory.snapNames.contains(name)
                                    : looksLikeIdentifier(name) && !isKnown(name, installedIDs, resolver);
            if (!orphan) continue;
            std::string path = place.folder + "/" + name;
            const auto measurement = Measure::item(path);
            if (!measurement || measurement->allocated < minimumSize) continue;
            Leftover leftover{std::move(path), name, place.location, *measurement};
            (place.naming == Naming::flatpakId ? sandboxed : search.leftovers).push_back(std::move(leftover));
        }
    }
    const auto largestFirst = [](const Leftover& a, const Leftover& b) {
        return a.measurement.allocated > b.measurement.allocated;
    };
    std::stable_sort(sandboxed.begin(), sandboxed.end(), largestFirst);
    std::stable_sort(search.leftovers.begin(), search.leftovers.end(), largestFirst);
    search.leftovers.insert(search.leftovers.begin(), sandboxed.begin(), sandboxed.end());

    search.note = L("Looked in %@.", looked);
    if (!inventory.unreadable.empty()) {
        search.complete = false;
        std::string unreadable;
        for (const std::string& path : inventory.unreadable)
            unreadable += (unreadable.empty() ? "" : ", ") + path;
        search.note += " " + L("%@ could not be read, so data that its applications may own is not proposed.",
                               unreadable);
    }
    return search;
}

} // namespace pelx::LeftoverFinder
