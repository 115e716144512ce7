/*
 * Builds the rule table of the caches section and the list of places that section reads. Both
 * cacheRules and cachePlaces standardize the home, resolve its XDG folders and derive their paths
 * from them, so a location added to one usually needs its counterpart in the other. The rules come
 * in a fixed order: user caches, user logs, crash reports, one rule for each row of the browser
 * table, then temporary items. A rule whose location does not exist on Linux stays in the table
 * with no roots.
 */
#include <array>
#include <optional>

#include "CleanupPlanner/CleanupCatalog.h"
#include "CleanupPlanner/SandboxCache.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/XdgFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::CleanupCatalog {

namespace {

// One row yields one rule. The same cachePath is appended to the native cache folder and to each
// sandbox's cache folder, so it must be relative and fit all of them.
struct Browser {
    const char* name; ///< the owner, and the argument of the reason; never localised
    const char* key;
    const char* cachePath;          ///< inside a cache folder; nullptr: not made for Linux
    const char* flatpakID;          ///< nullptr: no Flatpak build
    const char* snapName;           ///< nullptr: no Snap build
    std::array<const char*, 3> ids; ///< desktop-file ids of the native packages, then nullptr
};

// Row order is rule order. A row without a cachePath still yields its rule, with no roots. Adding
// a row changes the number of rules that cacheRules reserves space for.
const Browser browsers[] = {
    {"Safari", "safari", nullptr, nullptr, nullptr, {}},
    {"Google Chrome",
     "chrome",
     "google-chrome",
     "com.google.Chrome",
     nullptr,
     {"google-chrome", "google-chrome-beta", "google-chrome-unstable"}},
    {"Firefox", "firefox", "mozilla/firefox", "org.mozilla.firefox", "firefox", {"firefox", "firefox-esr"}},
    {"Microsoft Edge",
     "edge",
     "microsoft-edge",
     "com.microsoft.Edge",
     nullptr,
     {"microsoft-edge", "microsoft-edge-beta", "microsoft-edge-dev"}},
    {"Brave", "brave", "BraveSoftware/Brave-Browser", "com.brave.Browser", "brave", {"brave-browser"}},
    {"Arc", "arc", nullptr, nullptr, nullptr, {}},
    {"Opera", "opera", "opera", "com.opera.Opera", "opera", {"opera"}},
    {"Vivaldi", "vivaldi", "vivaldi", "com.vivaldi.Vivaldi", "vivaldi", {"vivaldi-stable"}},
};

/// The browser's cache in the native package's cache folder (when the home has one to read) and
/// in its Flatpak and Snap sandboxes; each sandbox root names the sandbox's own id for the
/// running check.
std::vector<CatalogRoot> browserRoots(const Browser& browser, const std::string& home,
                                      const std::optional<std::string>& cacheFolder) {
    if (!browser.cachePath) return {};
    std::vector<CatalogRoot> roots;
    // The empty closeFirst makes this root fall back on the rule's list, which holds the native
    // desktop-file ids. With a cache folder of /home/u/.cache, Chrome's root is
    // /home/u/.cache/google-chrome.
    if (cacheFolder) roots.push_back({joinedPath(*cacheFolder, browser.cachePath), false, "", {}});
    // Each sandbox root carries its own running id, which takes the place of the rule's list. A
    // running native browser therefore does not hold back the cache of its Flatpak or Snap build,
    // nor the other way round.
    for (const std::optional<SandboxCache>& sandbox :
         {browser.flatpakID ? std::optional(SandboxCache::flatpak(home, browser.flatpakID)) : std::nullopt,
          browser.snapName ? std::optional(SandboxCache::snap(home, browser.snapName)) : std::nullopt})
        if (sandbox)
            roots.push_back({joinedPath(sandbox->path, browser.cachePath), false, "", {sandbox->runningID}});
    return roots;
}

// Unused places in the array are nullptr and must be skipped, since a string cannot be built from
// one. Firefox gives two ids, Safari none.
std::vector<std::string> nativeIDs(const Browser& browser) {
    std::vector<std::string> ids;
    for (const char* id : browser.ids)
        if (id) ids.emplace_back(id);
    return ids;
}

/// Files that are logs alone: the X session's error logs in the home and the X server's logs in
/// the data folder. Never a folder: those hold state or history beside their logs.
std::vector<CatalogRoot> logRoots(const std::string& home, const std::string& dataFolder) {
    std::vector<CatalogRoot> roots;
    const auto add = [&](const std::string& folder, auto&& isLog) {
        // A folder that cannot be listed counts as empty. Each matching file becomes a root of its
        // own with children false, so the file itself is the candidate and its neighbours are left
        // alone.
        for (const std::string& name : FolderListing::names(folder).value_or(std::vector<std::string>{}))
            if (isLog(name)) roots.push_back({joinedPath(folder, name), false, "", {}});
    };
    add(home, [](const std::string& name) { return name.starts_with(".xsession-errors"); });
    // The server keeps the log of its previous run as "<name>.log.old".
    add(joinedPath(dataFolder, "xorg"),
        [](const std::string& name) { return name.ends_with(".log") || name.ends_with(".log.old"); });
    return roots;
}

} // namespace

std::vector<std::string> cachePlaces(const std::string& home, const DiscoveryEnvironment& environment) {
    const std::string standardHome = standardizedPath(home);
    const platform::XdgFolders xdg = platform::XdgFolders::of(standardHome);
    std::vector<std::string> places;
    // The target decides whether the folder is read at all, but the path shown is the one as
    // written, before its links are followed. cacheRules uses the target itself.
    if (xdg.cacheTarget) places.push_back(xdg.cache);
    // Passing "*" in place of an application id turns the sandbox's path into the pattern that
    // callers expect.
    places.push_back(SandboxCache::flatpak(standardHome, "*").path);
    places.push_back(SandboxCache::snap(standardHome, "*").path);
    places.push_back(joinedPath(standardHome, ".xsession-errors*"));
    places.push_back(joinedPath(xdg.data, "xorg"));
    const std::string temporary = standardizedPath(platform::temporaryDirectory());
    // The temporary folder is named under the same condition that discovery applies, so a report
    // does not claim a folder that was passed over.
    if (examinesTemporaryFolder(temporary, standardHome, environment)) places.push_back(temporary);
    return places;
}

std::vector<CatalogRule> cacheRules(const std::string& home) {
    const std::string standardHome = standardizedPath(home);
    const platform::XdgFolders xdg = platform::XdgFolders::of(standardHome);
    std::vector<CatalogRule> rules;
    // Three rules before the browsers, eight browsers and the temporary items make 12.
    rules.reserve(12);
    std::vector<CatalogRoot> caches;
    // The cache folder is a container, so children is true and each entry is a candidate. A
    // sandbox's cache folder below is a candidate as a whole, so children is false there.
    if (xdg.cacheTarget) caches.push_back({*xdg.cacheTarget, true, "", {}});
    for (SandboxCache& sandbox : SandboxCache::of(standardHome))
        caches.push_back(
            {std::move(sandbox.path), false, std::move(sandbox.application), {sandbox.runningID}});
    // The owner is empty because one rule covers many applications: a sandbox root names its
    // application, and an entry of the cache folder is known by its own name. The id is one that
    // carries behaviour, so it must not be renamed.
    rules.push_back({
        .id = "user-caches",
        .category = CleanupCategory::appCache,
        .owner = "",
        .roots = std::move(caches),
        .risk = Risk::low,
        .reason = L("Cache folder of an application in ~/Library/Caches, a location macOS reserves for "
                    "recreatable data."),
        .consequence =
            L("The application rebuilds it the next time it needs it; the first launches may be slower."),
        .regeneration = L("Rebuilt automatically"),
        .closeFirst = {},
        .minimumAgeDays = 0,
    });
    rules.push_back({
        .id = "user-logs",
        .category = CleanupCategory::logs,
        .owner = "",
        .roots = logRoots(standardHome, xdg.data),
        .risk = Risk::low,
        .reason = L("Log files written by an application in ~/Library/Logs."),
        .consequence =
            L("Past diagnostic history of this application is lost. Keep it if you are investigating "
              "a problem."),
        .regeneration = L("Not regenerated; new logs start empty"),
        .closeFirst = {},
        .minimumAgeDays = 0,
    });
    // Crash reports are kept in system folders on Linux, which are not the user's to clean.
    rules.push_back({
        .id = "crash-reports",
        .category = CleanupCategory::logs,
        .owner = L("Crash reports"),
        .roots = {},
        .risk = Risk::low,
        .reason = L("Crash and hang reports kept for diagnostics."),
        .consequence = L("Past crash reports are no longer available to you or to a developer."),
        .regeneration = L("Not regenerated"),
        .closeFirst = {},
        .minimumAgeDays = 0,
    });
    // The key makes the id, as in "browser-chrome", and must stay unique among the rows. The name
    // goes untranslated into both the owner and the reason text.
    for (const Browser& browser : browsers) {
        rules.push_back({
            .id = std::string("browser-") + browser.key,
            .category = CleanupCategory::browserCache,
            .owner = browser.name,
            .roots = browserRoots(browser, standardHome, xdg.cacheTarget),
            .risk = Risk::low,
            .reason = L("Web cache of %@: copies of pages, images and scripts already downloaded. History, "
                        "bookmarks, passwords and cookies are stored elsewhere and are not included.",
                        browser.name),
            .consequence = L("Sites load from the network again on the next visit. You stay signed in."),
            .regeneration = L("Rebuilt as you browse"),
            .closeFirst = nativeIDs(browser),
            .minimumAgeDays = 0,
        });
    }
    // The root is listed for any home; whether the folder is examined is settled during discovery,
    // not in this table. The 7 in minimumAgeDays is also written out in the reason text, so the
    // two have to change together.
    rules.push_back({
        .id = "tmp-user",
        .category = CleanupCategory::temporary,
        .owner = L("Temporary items"),
        .roots = {{standardizedPath(platform::temporaryDirectory()), true, "", {}}},
        .risk = Risk::review,
        .reason = L("Item in your temporary folder that has not been modified for 7 days or more."),
        .consequence =
            L("An application that still expects this file would have to recreate it. macOS clears "
              "this folder by itself over time."),
        .regeneration = L("Depends on the application"),
        .closeFirst = {},
        .minimumAgeDays = 7,
    });
    return rules;
}

} // namespace pelx::CleanupCatalog
