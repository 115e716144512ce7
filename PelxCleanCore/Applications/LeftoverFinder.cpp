/*
 * Works out which data in a home belongs to no installed application. Each search builds one Known
 * from the installed identifiers and program names, puts entry names to it, and measures only the
 * names it does not claim. The Library pass is shared: find returns its result as it is, while
 * findInHome adds the entries of the home's data places and a note for the user. Doubt counts as
 * ownership, so a loose match or an unread source keeps data out of the proposal.
 */
#include "Applications/LeftoverFinder.h"

#include <algorithm>
#include <set>

#include "Applications/AppInventory.h"
#include "Applications/UserDataPlace.h"
#include "Base/IdentifierParts.h"
#include "Base/TextOrder.h"
#include "Base/Utf8.h"
#include "Platform/Applications/FlatpakInstallation.h"
#include "Platform/Applications/SnapInstallation.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"

namespace pelx::LeftoverFinder {
namespace {

// `count` must not exceed the number of parts, as nothing here checks it; zero gives an empty
// string. The parts com, foo, app with a count of 2 give "com.foo".
std::string joined(const std::vector<std::string_view>& parts, size_t count) {
    std::string result;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) result += '.';
        result += parts[i];
    }
    return result;
}

// Strictly longer and cut at a dot: "com.foo.app" passes for "com.foo", while "com.foobar" and
// "com.foo" itself do not. The size test also keeps the index in range.
bool dotPrefixed(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == '.';
}

/// The first word of a file name, lower-cased: up to its first "-", "_" or ".".
std::string firstWord(std::string_view fileName) {
    // Without a separator the search gives npos and the whole name is taken.
    // "Painter-2.1.AppImage" gives "painter".
    return lowercased(fileName.substr(0, fileName.find_first_of("-_.")));
}

/// What tells an identifier's application installed.
struct Known {
    // Stored as passed in, so the caller must lower-case them: `knows` compares them with a
    // lower-cased name.
    std::vector<std::string> installedIDs; ///< lower-cased
    /// The first words of the AppImages' file names: data named after one is no leftover.
    std::set<std::string> appImageWords;
    /// The names of the programs the user's entries start and of those entries, lower-cased.
    std::set<std::string> startedNames;
    // Only a reference, so a Known must not outlive the resolver it was built with.
    const Resolver& resolver;

    Known(const std::vector<std::string>& ids, const std::vector<std::string>& appImageNames,
          const Resolver& resolver, const std::vector<std::string>& started = {})
        : installedIDs(ids), resolver(resolver) {
        for (const std::string& name : appImageNames) appImageWords.insert(firstWord(name));
        for (const std::string& name : started) startedNames.insert(lowercased(name));
    }

    /// True when an AppImage's file name begins with the identifier's last part, or a program
    /// the user's entries start or such an entry is named as it: a program kept outside a
    /// package keeps its data under an identifier it carries nowhere else. A short or generic
    /// last part says too little to tell.
    [[nodiscard]] bool ofAppImage(std::string_view identifier) const {
        const auto parts = identifierParts(identifier);
        if (parts.empty()) return false;
        const std::string_view last = parts.back();
        const std::string lower = lowercased(last);
        // "org.example.Painter" is claimed by an AppImage whose first word is "painter";
        // "org.example.Foo" is not claimed by a "foo", its last part having three characters.
        return last.size() >= 4 && !isGenericIdentifierPart(last) &&
               (appImageWords.contains(lower) || startedNames.contains(lower));
    }

    // Runs the comparisons with its own lists first and turns to the resolver only when none of
    // them claims the name.
    [[nodiscard]] bool knows(const std::string& identifier) const {
        const std::string lower = lowercased(identifier);
        if (lower.starts_with("com.apple.")) return true;
        // Tested in both directions: an installed "com.foo.app" claims "com.foo.app.helper", and
        // an installed "com.foo.app.beta" claims "com.foo.app".
        for (const std::string& bundleID : installedIDs)
            if (lower == bundleID || dotPrefixed(lower, bundleID) || dotPrefixed(bundleID, lower))
                return true;

        const auto lowerPieces = identifierParts(lower);
        // The first two pieces stand for the vendor, so "com.foo.old" stays claimed while
        // "com.foo.new" is installed. Data shared between one vendor's applications is thus not
        // proposed.
        const std::string vendor = joined(lowerPieces, std::min<size_t>(2, lowerPieces.size()));
        for (const std::string& bundleID : installedIDs)
            if (dotPrefixed(bundleID, vendor)) return true;
        if (ofAppImage(identifier)) return true;

        // An empty std::function throws when called, so a search without a resolver ends here.
        if (!resolver) return false;
        const auto asFound = identifierParts(identifier);
        // "com.foo.app.helper" is asked whole, then as "com.foo.app". It stops at three pieces,
        // since two would name only a vendor. The letter case stays as found, unlike in the
        // comparisons above.
        for (size_t count = asFound.size(); count >= 3; --count) {
            // The first question uses the name exactly as found, empty pieces included.
            if (resolver(count == asFound.size() ? identifier : joined(asFound, count))) return true;
        }
        return false;
    }
};

std::vector<Leftover> libraryLeftovers(const Known& known, const std::string& home, int64_t minimumSize) {
    std::vector<Leftover> leftovers;
    for (const LibraryLocation& row : AppInventory::locations()) {
        if (row.dir == "Library/LaunchAgents" || row.dir == "Library/Preferences/ByHost") continue;
        // A linked Library folder would put other places' entries up for removal.
        if (platform::passesThroughLink(home, home + "/" + row.dir)) continue;
        auto names = FolderListing::names(home + "/" + row.dir);
        if (!names) continue;
        // The later stable sort keeps this order among entries of equal size.
        std::sort(names->begin(), names->end(), textLess);
        for (const std::string& name : *names) {
            // The stem is what gets judged and reported, but the path keeps the full name: with
            // the suffix ".plist", "com.foo.app.plist" is judged as "com.foo.app".
            const std::string stem(row.stem(name));
            if (!looksLikeIdentifier(stem) || known.knows(stem)) continue;
            std::string path = home + "/" + row.dir + "/" + name;
            const auto measurement = Measure::item(path);
            // An entry of exactly the minimum size is kept.
            if (!measurement || measurement->allocated < minimumSize) continue;
            leftovers.push_back({std::move(path), stem, row.dir, *measurement});
        }
    }
    std::stable_sort(leftovers.begin(), leftovers.end(), [](const Leftover& a, const Leftover& b) {
        return a.measurement.allocated > b.measurement.allocated;
    });
    return leftovers;
}

/// The sources that could not be read, by kind: "Flatpak (/a, /b), Snap (/var/lib/snapd)".
std::string unreadableSources(const std::vector<InstalledInventory::Unreadable>& unreadable) {
    using Kind = InstalledInventory::Unreadable::Kind;
    std::string text;
    // The fixed order of kinds groups the paths, whatever order the sources arrive in; a kind
    // without paths is left out.
    for (const Kind kind : {Kind::flatpak, Kind::snap, Kind::desktopEntries}) {
        std::string paths;
        for (const auto& source : unreadable)
            if (source.kind == kind) paths += (paths.empty() ? "" : ", ") + source.path;
        if (paths.empty()) continue;
        const std::string name = kind == Kind::flatpak ? "Flatpak"
                                 : kind == Kind::snap  ? "Snap"
                                                       : L("Application menu entries");
        text += (text.empty() ? "" : ", ") + name + " (" + paths + ")";
    }
    return text;
}

} // namespace

bool looksLikeIdentifier(std::string_view name) {
    const std::string lower = lowercased(name);
    const bool prefixed = std::any_of(prefixes.begin(), prefixes.end(),
                                      [&](std::string_view prefix) { return lower.starts_with(prefix); });
    // "Com.Foo.App" passes, as case is ignored for the prefix; "com.foo" fails with two pieces.
    return prefixed && identifierParts(name).size() >= 3 && name.find(' ') == std::string_view::npos;
}

std::vector<Leftover> find(const std::vector<InstalledApp>& installed, const std::string& home,
                           int64_t minimumSize, const Resolver& resolver) {
    std::vector<std::string> installedIDs;
    std::vector<std::string> appImageNames;
    for (const InstalledApp& app : installed) {
        installedIDs.push_back(lowercased(app.bundleID));
        // An AppImage is known in two ways, by its identifier and by its file name.
        if (app.source == AppSource::appImage) appImageNames.push_back(lastPathComponent(app.path));
    }
    // No started names are passed, so that test claims nothing here. An empty `installed` does not
    // stop the search as it does in `findInHome`: ownership then rests on the "com.apple." rule
    // and the resolver.
    return libraryLeftovers(Known(installedIDs, appImageNames, resolver), home, minimumSize);
}

HomeSearch findInHome(const InstalledInventory& inventory, const std::string& home, int64_t minimumSize,
                      const Resolver& resolver) {
    const std::vector<UserDataPlace> places = UserDataPlace::of(home);
    std::string looked;
    for (const UserDataPlace& place : places) {
        if (!place.namesData()) continue;
        looked += (looked.empty() ? "" : ", ") + place.location;
    }
    HomeSearch search;
    // With nothing installed to compare against, data still in use would look orphaned, so the
    // search stops before it lists any folder.
    if (inventory.apps.empty()) {
        search.note =
            L("No installed application was found, so no data can be told to belong to a removed one. "
              "Looked for applications in the desktop's application folders, Flatpak, Snap and "
              "AppImage folders.");
        search.complete = false;
        return search;
    }
    // An identifier-named entry may belong to an application from any source, so one unread source
    // is enough to leave those places out.
    const bool everySourceRead =
        inventory.flatpaksRead && inventory.snapsRead && inventory.desktopEntriesRead;
    // Kept apart until both lists are sorted, so that this part can lead the result.
    std::vector<Leftover> sandboxed = {};
    const std::set<std::string> ids = inventory.identifiers();
    const Known known(std::vector<std::string>(ids.begin(), ids.end()), inventory.appImageNames, resolver,
                      inventory.startedNames);
    search.leftovers = libraryLeftovers(known, home, minimumSize);
    for (const UserDataPlace& place : places) {
        using Naming = UserDataPlace::Naming;
        if (!place.namesData()) continue;
        // An unread source has incomplete name sets, and its applications' data would pass for
        // orphaned.
        if ((place.naming == Naming::flatpakId && !inventory.flatpaksRead) ||
            (place.naming == Naming::snapName && !inventory.snapsRead) ||
            (place.naming == Naming::identifierOrName && !everySourceRead))
            continue;
        if (platform::passesThroughLink(home, place.folder)) continue;
        auto names = FolderListing::names(place.folder);
        if (!names) continue;
        std::sort(names->begin(), names->end(), textLess);
        for (const std::string& name : *names) {
            // Flatpak and Snap names must match an installed one exactly, case included; the
            // remaining places use the looser rules of `knows`. A name not shaped as its place
            // expects is ignored.
            const bool orphan =
                place.naming == Naming::flatpakId  ? isFlatpakId(name) && !inventory.flatpakIds.contains(name)
                : place.naming == Naming::snapName ? isSnapName(name) && !inventory.snapNames.contains(name)
                                                   : looksLikeIdentifier(name) && !known.knows(name);
            if (!orphan) continue;
            std::string path = place.folder + "/" + name;
            const auto measurement = Measure::item(path);
            if (!measurement || measurement->allocated < minimumSize) continue;
            // The whole entry name serves as the identifier; no ending is cut off as in the
            // Library pass.
            Leftover leftover{std::move(path), name, place.location, *measurement};
            (place.naming == Naming::flatpakId ? sandboxed : search.leftovers).push_back(std::move(leftover));
        }
    }
    const auto largestFirst = [](const Leftover& a, const Leftover& b) {
        return a.measurement.allocated > b.measurement.allocated;
    };
    std::stable_sort(sandboxed.begin(), sandboxed.end(), largestFirst);
    // The Library part came sorted, but entries were appended since. On equal sizes the Library
    // entries stay ahead.
    std::stable_sort(search.leftovers.begin(), search.leftovers.end(), largestFirst);
    // Inserted after sorting, so even a small Flatpak entry stands before larger ones of other
    // kinds.
    search.leftovers.insert(search.leftovers.begin(), sandboxed.begin(), sandboxed.end());

    search.note = L("Looked in %@.", looked);
    if (!inventory.unreadable.empty()) {
        // Set even when leftovers were found, since the list may lack some.
        search.complete = false;
        search.note += " " + L("These sources could not be read: %@. Data that their applications may own is "
                               "not proposed.",
                               unreadableSources(inventory.unreadable));
    }
    return search;
}

} // namespace pelx::LeftoverFinder
