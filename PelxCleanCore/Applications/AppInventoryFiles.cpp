/*
 * Finds what one installed application left in a home folder and turns that, with the
 * application's own items, into a list for removal. associatedFiles goes through the Library
 * folders, the group containers and the home's data places, asks a match overload how far each
 * name fits the application, and measures what fits. uninstallItems takes that list, puts the
 * application, its companion, entries and starters first, and drops the files already among them.
 * A set of seen paths runs through the whole search, so the first finding of a path decides its
 * confidence.
 */
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

#include "Applications/AppInventory.h"
#include "Applications/UserDataPlace.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"

namespace pelx::AppInventory {
namespace {

constexpr std::string_view applicationSupport = "Library/Application Support";
constexpr std::string_view groupContainers = "Library/Group Containers";
// Shorter names ("Tex", "Go") are too likely to be some other program's folder.
constexpr size_t minimumNameMatchCharacters = 4;

/// User-perceived characters (grapheme clusters): "Tëx" with a combining accent is three.
size_t characterCount(std::string_view text) {
    // For pure ASCII text the byte count is the answer, so ICU is set up only when some byte is
    // 0x80 or above.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // This check has to come before the iterator is used, which may be null after a failure. The
    // fallback counts code points, so "Tëx" with a combining accent gives four here, not three.
    if (U_FAILURE(status)) return static_cast<size_t>(unicode.countChar32());
    characters->setText(unicode);
    size_t count = 0;
    // Each step lands on the boundary after one character, so three characters give three steps
    // before DONE, and empty text gives none.
    for (int32_t at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) ++count;
    return count;
}

// A bundle identifier comes from the bundle itself. One without a "." between two names ("com")
// would, as a prefix, claim every vendor's entries; it matches only whole names.
bool mayPrefix(std::string_view bundleID) {
    const size_t dot = bundleID.find('.');
    // Only the first dot is looked at: "com.example" passes, while "com", ".com", "com." and
    // "com..x" do not. The length is tested before the character after the dot is read.
    return dot != std::string_view::npos && dot > 0 && dot + 1 < bundleID.size() && bundleID[dot + 1] != '.';
}

// Tries the identifier before the display name, so an entry that fits both gets the stronger
// confidence. The identifier is compared with the stem the row makes of the name, the display name
// with the whole entry name.
std::optional<AssociatedFile::Confidence> match(const InstalledApp& app, const LibraryLocation& row,
                                                std::string_view name) {
    const std::string_view stem = row.stem(name);
    if (stem == app.bundleID) return AssociatedFile::Confidence::identifier;
    // The character after the identifier must be a dot: "com.example.tool" claims
    // "com.example.tool.helper" but not "com.example.tools". The size test keeps that index in
    // range. In Application Support only a whole identifier counts.
    if (row.dir != applicationSupport && mayPrefix(app.bundleID) && stem.size() > app.bundleID.size() &&
        stem.starts_with(app.bundleID) && stem[app.bundleID.size()] == '.')
        return AssociatedFile::Confidence::identifier;
    const bool searchedByName =
        row.dir == applicationSupport || row.dir == "Library/Caches" || row.dir == "Library/Logs";
    // The equality test comes first, so characters are counted only for an entry that bears the
    // name. A name of four characters passes; a shorter one never matches, even when it is
    // identical.
    if (searchedByName && name == app.name && characterCount(app.name) >= minimumNameMatchCharacters)
        return AssociatedFile::Confidence::nameMatch;
    return std::nullopt;
}

/// How an entry of a home's data place is named after `app`, if it is.
std::optional<AssociatedFile::Confidence> match(const InstalledApp& app, const UserDataPlace& place,
                                                const std::string& name) {
    // Each kind of place has its own naming rule, and a name that fits another kind's rule is not
    // accepted. Giving UserDataPlace::Naming a new value needs a case here, or its entries fall
    // through to the last return and match nothing.
    switch (place.naming) {
    case UserDataPlace::Naming::flatpakId:
        // The source is tested along with the name, so a bundle or AppImage with the same
        // identifier does not claim this package's data.
        if (app.source == AppSource::flatpak && name == app.bundleID)
            return AssociatedFile::Confidence::identifier;
        return std::nullopt;
    case UserDataPlace::Naming::snapName:
        if (app.source == AppSource::snap && name == app.bundleID)
            return AssociatedFile::Confidence::identifier;
        return std::nullopt;
    case UserDataPlace::Naming::desktopFile: {
        const std::string path = place.folder + "/" + name;
        // A Snap's entries are named "<snap>_<app>.desktop".
        const bool named = name == app.bundleID + ".desktop" ||
                           (app.source == AppSource::snap && name.starts_with(app.bundleID + "_") &&
                            name.ends_with(".desktop"));
        // The application's own path and its companion are left out, because uninstallItems
        // handles these two itself. For a Snap "tool", both "tool.desktop" and
        // "tool_editor.desktop" fit, but "tools.desktop" does not.
        if (named && path != app.path && path != app.companion) return AssociatedFile::Confidence::identifier;
        return std::nullopt;
    }
    // Here the name can hold slashes: associatedFiles cuts the place's folder off the listed
    // entries, and joining the two again gives back the full path to look up.
    case UserDataPlace::Naming::menuEntry:
        // The inventory settled which of the user's entries go with which application.
        if (std::ranges::find(app.entries, place.folder + "/" + name) != app.entries.end())
            return AssociatedFile::Confidence::identifier;
        return std::nullopt;
    case UserDataPlace::Naming::identifierOrName:
        // The same dot rule as for the Library rows, but the name is taken whole, with no suffix
        // removed.
        if (name == app.bundleID || (mayPrefix(app.bundleID) && name.size() > app.bundleID.size() &&
                                     name.starts_with(app.bundleID) && name[app.bundleID.size()] == '.'))
            return AssociatedFile::Confidence::identifier;
        if (name == app.name && characterCount(app.name) >= minimumNameMatchCharacters)
            return AssociatedFile::Confidence::nameMatch;
        return std::nullopt;
    }
    return std::nullopt;
}

/// What an application's own item at `path` is, with the application's name and identifier.
std::string applicationItemReason(const InstalledApp& app, const std::string& path, bool isDirectory) {
    if (app.source == AppSource::bundle) return L("Application bundle of %@ (%@).", app.name, app.bundleID);
    // A desktop entry's companion is the program it starts; an AppImage's, the entry written for it
    // or the link it is started through.
    const bool menuEntry =
        (app.source == AppSource::desktopEntry) == (path == app.path) && path.ends_with(".desktop");
    // Both comparisons must give the same answer. For a desktop entry application its own path is
    // the menu entry and its companion is not; for an application of another source it is a
    // ".desktop" path other than its own.
    if (menuEntry) return L("Menu entry of %@ (%@).", app.name, app.bundleID);
    if (const auto starter = std::ranges::find(app.starters, path); starter != app.starters.end()) {
        const auto at = static_cast<size_t>(starter - app.starters.begin());
        const bool entry = path.ends_with(".desktop");
        // The kinds run parallel to the starters but may be fewer. A starter without a kind is
        // judged by its ending: ".desktop" makes it a menu entry, anything else a link.
        switch (at < app.starterKinds.size() ? app.starterKinds[at]
                : entry                      ? InstalledApp::Starter::menuEntry
                                             : InstalledApp::Starter::link) {
        case InstalledApp::Starter::menuEntry:
            return L("Menu entry of %@ (%@).", app.name, app.bundleID);
        case InstalledApp::Starter::startupEntry:
            return L("Startup entry of %@ (%@).", app.name, app.bundleID);
        case InstalledApp::Starter::desktopLauncher:
            return L("Desktop launcher of %@ (%@).", app.name, app.bundleID);
        case InstalledApp::Starter::link:
            return L("Link that starts %@ (%@).", app.name, app.bundleID);
        }
    }
    if (isDirectory) return L("Program folder of %@ (%@).", app.name, app.bundleID);
    return L("AppImage of %@ (%@).", app.name, app.bundleID);
}

} // namespace

// The rows are built at the first call and live until the program ends, so callers may keep the
// reference. The first match overload compares these folder texts literally: respelling
// Application Support, Caches or Logs here means changing it there too.
const std::vector<LibraryLocation>& locations() {
    static const std::vector<LibraryLocation> rows{
        {"Library/Application Support", {""}},
        {"Library/Caches", {""}},
        {"Library/Preferences", {".plist"}},
        {"Library/Preferences/ByHost", {".plist"}},
        {"Library/Containers", {""}},
        {"Library/Application Scripts", {""}},
        {"Library/Saved Application State", {".savedState"}},
        {"Library/HTTPStorages", {"", ".binarycookies"}},
        {"Library/WebKit", {""}},
        {"Library/Logs", {""}},
        {"Library/Cookies", {".binarycookies"}},
        {"Library/LaunchAgents", {".plist"}},
    };
    return rows;
}

// Returns the entries with the largest allocated size first. Folders that cannot be listed and
// entries that cannot be measured are left out without an error, so an empty result does not prove
// that nothing is there.
std::vector<AssociatedFile> associatedFiles(const InstalledApp& app, const std::string& home) {
    std::vector<AssociatedFile> files;
    std::set<std::string> seen;
    const auto add = [&](const std::string& location, const std::string& name,
                         AssociatedFile::Confidence confidence) {
        std::string path = home + "/" + location + "/" + name;
        // The path is recorded before it is measured, so a path that could not be measured is not
        // tried again by a later pass.
        if (!seen.insert(path).second) return;
        if (auto measurement = Measure::item(path))
            files.push_back({std::move(path), location, confidence, std::move(*measurement)});
    };
    for (const LibraryLocation& row : locations()) {
        // A linked Library folder would put other places' entries up for removal.
        if (platform::passesThroughLink(home, home + "/" + row.dir)) continue;
        const auto names = FolderListing::names(home + "/" + row.dir);
        if (!names) continue;
        for (const std::string& name : *names)
            if (const auto confidence = match(app, row, name)) add(row.dir, name, *confidence);
    }
    // An empty team identifier has to be kept out: the prefix would then be "." alone and would
    // claim every hidden entry of the folder.
    if (app.signature && app.signature->teamID && !app.signature->teamID->empty()) {
        // The dot closes the identifier, so team "ABC" takes "ABC.shared" but not "ABCD.shared".
        const std::string prefix = *app.signature->teamID + ".";
        const std::string location(groupContainers);
        const std::string folder = home + "/" + location;
        const auto names =
            platform::passesThroughLink(home, folder) ? std::nullopt : FolderListing::names(folder);
        // A group folder is matched by team, not by application, so other programs of the same
        // team may use it too. The sharedGroup confidence makes uninstallItems rate it as high
        // risk.
        for (const std::string& name : names.value_or(std::vector<std::string>{}))
            if (name.starts_with(prefix)) add(location, name, AssociatedFile::Confidence::sharedGroup);
    }
    const auto addPlace = [&](const UserDataPlace& place, AssociatedFile::Confidence wanted) {
        if (platform::passesThroughLink(home, place.folder)) return;
        // The menu's entries the application lists, in subfolders too; the entries of any other
        // place.
        std::vector<std::string> names;
        if (place.naming == UserDataPlace::Naming::menuEntry) {
            // With the folder "/h/menu", the entry "/h/menu/sub/a.desktop" becomes
            // "sub/a.desktop"; the added one skips the slash. The test before it ensures that
            // there is something behind the folder to cut out.
            for (const std::string& entry : app.entries)
                if (isStrictlyUnder(entry, place.folder))
                    names.push_back(entry.substr(place.folder.size() + 1));
        } else {
            names = FolderListing::names(place.folder).value_or(std::vector<std::string>{});
        }
        for (const std::string& name : names) {
            const auto confidence = match(app, place, name);
            // An empty result is unequal to any wanted confidence, so names that do not match are
            // skipped here too, and the value can be read below without another test.
            if (confidence != wanted) continue;
            std::string path = place.folder + "/" + name;
            if (!seen.insert(path).second) continue;
            if (auto measurement = Measure::item(path))
                files.push_back({std::move(path), place.location, *confidence, std::move(*measurement)});
        }
    };
    const std::vector<UserDataPlace> places = UserDataPlace::of(home);
    // All places are searched for identifiers before any is searched for names. If two places lead
    // to the same path, the identifier match is thus recorded first and the weaker one is dropped
    // as seen.
    for (const auto confidence :
         {AssociatedFile::Confidence::identifier, AssociatedFile::Confidence::nameMatch})
        for (const UserDataPlace& place : places) addPlace(place, confidence);
    // The sort is stable, so entries of equal size stay in the order in which they were found.
    std::stable_sort(files.begin(), files.end(), [](const AssociatedFile& a, const AssociatedFile& b) {
        return a.measurement.allocated > b.measurement.allocated;
    });
    return files;
}

// Lists the application's own items first, then its associated files in the order given. A system
// application yields nothing at all, not even its data.
std::vector<CleanupItem> uninstallItems(const InstalledApp& app, const std::vector<AssociatedFile>& files) {
    std::vector<CleanupItem> items;
    if (app.isSystem) return items;
    // What a package manager, Flatpak or Snap installed is removed with that tool, never moved.
    const auto addApplicationItem = [&](const std::string& path, const std::optional<Measurement>& known) {
        // An application that is not a removable file, or an empty path, gives no item. Otherwise
        // a known measurement is reused, and the disk is read only when there is none. This blocks
        // the application's own items alone: the associated files are still listed below.
        const auto measurement = !app.isRemovableFile() || path.empty() ? std::nullopt
                                 : known                                ? known
                                                                        : Measure::item(path);
        if (!measurement) return;
        CleanupItem bundle;
        bundle.path = path;
        bundle.category = CleanupCategory::application;
        bundle.risk = Risk::review;
        bundle.reason = applicationItemReason(app, path, measurement->isDirectory);
        // The entry of a file a runtime runs goes alone: the file stays where it is.
        bundle.consequence =
            app.source == AppSource::desktopEntry && app.companion.empty()
                ? L("The menu no longer shows this entry. Your documents are not touched.")
                : L("The application is no longer installed. Your documents are not touched.");
        bundle.measurement = *measurement;
        bundle.owner = app.name;
        bundle.regeneration = L("Reinstall from its original source");
        bundle.closeFirst = {app.bundleID};
        items.push_back(std::move(bundle));
    };
    // Measured elsewhere (a link to an AppImage sized as its file), the item is measured itself.
    addApplicationItem(app.path,
                       app.sizePath.empty() || app.sizePath == app.path ? app.measurement : std::nullopt);
    // An application without a companion needs no test here, since an empty path adds nothing.
    addApplicationItem(app.companion, app.companionMeasurement);
    // An AppImage's menu entries start nothing once it is gone: they go with it.
    if (app.source == AppSource::appImage) {
        // The measurements belong to the entries by position and count only when both lists have
        // the same length. In that case an entry with an empty measurement is skipped; otherwise
        // each entry is measured now.
        const bool measured = app.entryMeasurements.size() == app.entries.size();
        for (size_t i = 0; i < app.entries.size(); ++i)
            if (!measured || app.entryMeasurements[i])
                addApplicationItem(app.entries[i], measured ? app.entryMeasurements[i] : std::nullopt);
    }
    // So do the entries and links that start nothing else once a home program is gone.
    const bool startersMeasured = app.starterMeasurements.size() == app.starters.size();
    // Positions and empty measurements are treated as for the entries above, but this applies to
    // every source, not to AppImages alone.
    for (size_t i = 0; i < app.starters.size(); ++i)
        if (!startersMeasured || app.starterMeasurements[i])
            addApplicationItem(app.starters[i], startersMeasured ? app.starterMeasurements[i] : std::nullopt);
    std::set<std::string> taken;
    // Only items that were really added are collected. An AppImage's menu entry can be among the
    // associated files as well and would otherwise be listed twice.
    for (const CleanupItem& item : items) taken.insert(item.path);
    for (const AssociatedFile& file : files) {
        if (taken.contains(file.path)) continue; // one of the application's own items
        const bool menuEntry = std::ranges::find(app.entries, file.path) != app.entries.end();
        CleanupItem item;
        item.path = file.path;
        item.category = CleanupCategory::appSupportFile;
        // Only an identifier match gets the milder rating; a match by name or by team can concern
        // another program's data.
        item.risk = file.confidence == AssociatedFile::Confidence::identifier ? Risk::review : Risk::high;
        // A menu entry holds no settings or data: it only shows the application in the menu.
        item.reason = menuEntry ? L("Menu entry of %@ (%@).", app.name, app.bundleID)
                                : L("Found in %@ for %@.", file.location, app.name);
        item.consequence = menuEntry
                               ? L("The menu no longer shows this entry. Your documents are not touched.")
                               : L("Settings and local data of the application stored here are lost. "
                                   "A later reinstall starts fresh.");
        item.measurement = file.measurement;
        item.owner = app.name;
        item.regeneration = L("Not regenerated");
        item.closeFirst = {app.bundleID};
        item.confidenceNote = title(file.confidence);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace pelx::AppInventory
