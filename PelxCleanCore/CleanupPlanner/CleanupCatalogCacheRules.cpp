#include "CleanupPlanner/CleanupCatalog.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::CleanupCatalog {

namespace {

struct Browser {
    const char* name; ///< the owner, and the argument of the reason; never localised
    const char* key;
    const char* path;
    const char* bundleID;
};

constexpr Browser browsers[] = {
    {"Safari", "safari", "Library/Containers/com.apple.Safari/Data/Library/Caches", "com.apple.Safari"},
    {"Google Chrome", "chrome", "Library/Caches/Google/Chrome", "com.google.Chrome"},
    {"Firefox", "firefox", "Library/Caches/Firefox", "org.mozilla.firefox"},
    {"Microsoft Edge", "edge", "Library/Caches/Microsoft Edge", "com.microsoft.edgemac"},
    {"Brave", "brave", "Library/Caches/BraveSoftware/Brave-Browser", "com.brave.Browser"},
    {"Arc", "arc", "Library/Caches/Arc", "company.thebrowser.Browser"},
    {"Opera", "opera", "Library/Caches/com.operasoftware.Opera", "com.operasoftware.Opera"},
    {"Vivaldi", "vivaldi", "Library/Caches/Vivaldi", "com.vivaldi.Vivaldi"},
};

} // namespace

std::vector<CatalogRule> cacheRules() {
    std::vector<CatalogRule> rules;
    rules.reserve(12);
    rules.push_back({
        .id = "user-caches",
        .category = CleanupCategory::appCache,
        .owner = "",
        .path = "Library/Caches",
        .children = true,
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
        .path = "Library/Logs",
        .children = true,
        .risk = Risk::low,
        .reason = L("Log files written by an application in ~/Library/Logs."),
        .consequence =
            L("Past diagnostic history of this application is lost. Keep it if you are investigating "
              "a problem."),
        .regeneration = L("Not regenerated; new logs start empty"),
        .closeFirst = {},
        .minimumAgeDays = 0,
    });
    rules.push_back({
        .id = "crash-reports",
        .category = CleanupCategory::logs,
        .owner = L("Crash reports"),
        .path = "Library/Logs/DiagnosticReports",
        .children = false,
        .risk = Risk::low,
        .reason = L("Crash and hang reports kept for diagnostics."),
        .consequence = L("Past crash reports are no longer available to you or to a developer."),
        .regeneration = L("Not regenerated"),
        .closeFirst = {},
        .minimumAgeDays = 0,
    });
    for (const Browser& browser : browsers) {
        rules.push_back({
            .id = std::string("browser-") + browser.key,
            .category = CleanupCategory::browserCache,
            .owner = browser.name,
            .path = browser.path,
            .children = false,
            .risk = Risk::low,
            .reason = L("Web cache of %@: copies of pages, images and scripts already downloaded. History, "
                        "bookmarks, passwords and cookies are stored elsewhere and are not included.",
                        browser.name),
            .consequence = L("Sites load from the network again on the next visit. You stay signed in."),
            .regeneration = L("Rebuilt as you browse"),
            .closeFirst = {browser.bundleID},
            .minimumAgeDays = 0,
        });
    }
    std::string temporaryFolder = platform::temporaryDirectory();
    rules.push_back({
        .id = "tmp-user",
        .category = CleanupCategory::temporary,
        .owner = L("Temporary items"),
        .path = std::move(temporaryFolder),
        .children = true,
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
