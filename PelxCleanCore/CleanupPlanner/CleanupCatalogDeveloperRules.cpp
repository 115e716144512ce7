/*
 * Builds the cleanup rules for developer tools from one constant table, in which each row pairs a
 * location with its risk and its texts. developerRules works out the home and XDG folders, joins
 * each row's relative path to the folder its base selects, and translates the texts as it fills in
 * the rules. A row whose base has no folder still yields a rule, but one without roots. In the
 * caches section discover also collects these root paths, so that the general user-cache rule does
 * not offer the same folder a second time.
 */
#include "CleanupPlanner/CleanupCatalog.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/XdgFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::CleanupCatalog {

namespace {

/// Where a row's path starts: the home, or its XDG cache or data folder.
enum class Base { none, home, cache, data };

// Holds only literals and plain values so that the whole table can be constexpr; the strings and
// vectors of a CatalogRule are made from it on each call.
struct DeveloperRow {
    // discover treats the ids "user-caches", "tmp-user" and "user-logs" specially, so a row must
    // not take one of them.
    const char* id;
    // Filled in for every row: makeItem looks for an owner among the application names only when
    // this is empty.
    const char* owner;
    Base base; ///< none: the tool does not exist on Linux and the rule finds nothing
    const char* path;
    // True offers each entry of the folder as its own item, false offers the folder whole as one.
    bool children;
    Risk risk;
    bool closesXcode; ///< closeFirst is "com.apple.dt.Xcode", else empty
    const char* reason;
    const char* consequence;
    const char* regeneration;
};

// Shared by the iOS and watchOS rows, so that both device support folders carry the same texts.
constexpr const char* deviceSupportReason =
    textKey("Debug symbols copied from a connected device for one OS version.");
constexpr const char* deviceSupportConsequence = textKey(
    "Xcode copies them again (several minutes) the next time a device with this OS version is connected.");
constexpr const char* deviceSupportRegeneration = textKey("Copied again from the device");

// Low marks data that the tools fetch or build again; review marks rows where more is at stake,
// such as Maven artifacts installed locally or pnpm projects that must be installed again.
constexpr DeveloperRow developerRows[] = {
    {"xcode-deriveddata", "Xcode", Base::none, "", true, Risk::low, true,
     textKey("Build products, indexes and module caches of one Xcode project."),
     textKey("The next build of this project is a full build and the index is rebuilt."),
     textKey("Full rebuild (minutes on large projects)")},
    {"xcode-archives", "Xcode", Base::none, "", true, Risk::review, false,
     textKey("Archives made with Product > Archive. They contain the dSYM files needed to symbolicate crash "
             "reports of shipped builds."),
     textKey("The archived builds can no longer be re-exported, and their crash reports can no longer be "
             "symbolicated from this Mac."),
     textKey("Cannot be regenerated identically")},
    {"xcode-ios-devicesupport", "Xcode", Base::none, "", true, Risk::low, true, deviceSupportReason,
     deviceSupportConsequence, deviceSupportRegeneration},
    {"xcode-watchos-devicesupport", "Xcode", Base::none, "", true, Risk::low, true, deviceSupportReason,
     deviceSupportConsequence, deviceSupportRegeneration},
    {"xcode-previews", "Xcode", Base::none, "", false, Risk::low, true,
     textKey("SwiftUI preview build products and simulator data."),
     textKey("Previews are rebuilt on next use."), textKey("Rebuilt on demand")},
    {"xcode-documentation", "Xcode", Base::none, "", false, Risk::low, true,
     textKey("Compiled documentation index."), textKey("Xcode rebuilds the documentation index."),
     textKey("Rebuilt on demand")},
    {"coresimulator-caches", "Simulator", Base::none, "", false, Risk::low, false,
     textKey("Shared caches of the simulator runtimes (dyld caches)."),
     textKey("The first launch of each simulator runtime is slower while the cache is rebuilt."),
     textKey("Rebuilt on first simulator boot")},
    {"swiftpm-cache", "Swift Package Manager", Base::cache, "org.swift.swiftpm", false, Risk::low, false,
     textKey("Downloaded package repositories and manifests cache."),
     textKey("Packages are fetched again from their sources at the next resolution (network required)."),
     textKey("Downloaded again")},
    {"cocoapods-cache", "CocoaPods", Base::none, "", false, Risk::low, false,
     textKey("Downloaded pod sources."), textKey("Pods are downloaded again at the next pod install."),
     textKey("Downloaded again")},
    {"carthage-cache", "Carthage", Base::none, "", false, Risk::low, false,
     textKey("Carthage dependency checkouts and build cache."),
     textKey("Dependencies are fetched and built again."), textKey("Downloaded and rebuilt")},
    {"homebrew-cache", "Homebrew", Base::cache, "Homebrew", false, Risk::low, false,
     textKey("Downloaded bottles and source archives of installed formulae."),
     textKey("Installed software keeps working. A reinstall downloads the archive again."),
     textKey("Downloaded again")},
    {"npm-cache", "npm", Base::home, ".npm/_cacache", false, Risk::low, false,
     textKey("Content-addressed cache of downloaded npm packages."),
     textKey("Packages are downloaded again at the next npm install."), textKey("Downloaded again")},
    {"yarn-cache", "Yarn", Base::cache, "yarn", false, Risk::low, false,
     textKey("Cache of downloaded Yarn packages."),
     textKey("Packages are downloaded again at the next install."), textKey("Downloaded again")},
    {"pnpm-store", "pnpm", Base::data, "pnpm/store", false, Risk::review, false,
     textKey("pnpm content store. Projects link their node_modules into it."),
     textKey("Existing projects must run pnpm install again before they work."),
     textKey("Downloaded again; projects need reinstalling")},
    {"pip-cache", "pip", Base::cache, "pip", false, Risk::low, false,
     textKey("Cache of downloaded and built Python wheels."),
     textKey("Wheels are downloaded or built again at the next pip install."), textKey("Downloaded again")},
    {"uv-cache", "uv", Base::cache, "uv", false, Risk::review, false,
     textKey("uv package cache. Environments created by uv may link files into it."),
     textKey(
         "Packages are downloaded again; environments that link into the cache may need to be recreated."),
     textKey("Downloaded again")},
    {"gradle-caches", "Gradle", Base::home, ".gradle/caches", false, Risk::low, false,
     textKey("Downloaded dependencies and build caches of Gradle."),
     textKey("The next Gradle build downloads dependencies again and starts cold."),
     textKey("Downloaded again")},
    {"maven-repository", "Maven", Base::home, ".m2/repository", false, Risk::review, false,
     textKey("Local Maven repository. It also holds artifacts you installed locally with mvn install."),
     textKey("Remote dependencies are downloaded again. Locally installed artifacts are lost until rebuilt."),
     textKey("Remote: downloaded again. Local artifacts: rebuild")},
    {"cargo-registry", "Cargo", Base::home, ".cargo/registry", false, Risk::low, false,
     textKey("Downloaded crate archives and their extracted sources."),
     textKey("Crates are downloaded again at the next build."), textKey("Downloaded again")},
    {"go-build", "Go", Base::cache, "go-build", false, Risk::low, false, textKey("Go build cache."),
     textKey("The next go build recompiles everything."), textKey("Rebuilt")},
    {"go-modcache", "Go", Base::home, "go/pkg/mod", false, Risk::review, false,
     textKey("Go module cache (read-only files)."),
     textKey("Modules are downloaded again. Offline builds fail until then."), textKey("Downloaded again")},
    {"playwright-browsers", "Playwright", Base::cache, "ms-playwright", false, Risk::low, false,
     textKey("Browser binaries downloaded by Playwright."),
     textKey("Playwright downloads the browsers again at the next install."), textKey("Downloaded again")},
    {"android-avd-cache", "Android", Base::home, ".android/cache", false, Risk::low, false,
     textKey("Android SDK tool cache."), textKey("Recreated by the Android tools."), textKey("Rebuilt")},
};

} // namespace

// Returns one rule per row, in table order, whether or not the tool is installed: the row's own
// folder is not looked for here, and discover later skips what cannot be measured.
std::vector<CatalogRule> developerRules(const std::string& home) {
    // Standardised first because discover compares these paths as plain strings, and two spellings
    // of one folder would not match.
    const std::string standardHome = standardizedPath(home);
    // rootsOf takes addresses inside this object and standardHome, so both must outlive its calls.
    const platform::XdgFolders xdg = platform::XdgFolders::of(standardHome);
    // Works with a pointer so that null can stand for "no folder", both for Base::none and for a
    // cache folder without a target.
    const auto rootsOf = [&](const DeveloperRow& row) -> std::vector<CatalogRoot> {
        // A cache folder that leads nowhere a cache may be is not read at all.
        const std::string* base = row.base == Base::home    ? &standardHome
                                  : row.base == Base::cache ? (xdg.cacheTarget ? &*xdg.cacheTarget : nullptr)
                                  : row.base == Base::data  ? &xdg.data
                                                            : nullptr;
        // Without roots, a loop over the rule's roots does nothing, while the rule itself stays in
        // the list.
        if (!base) return {};
        // With a cache target of /home/u/.cache, the pip row gives the single root
        // /home/u/.cache/pip with children false. The last two values leave the root's application
        // and closeFirst empty, so makeItem falls back on the rule's closeFirst.
        return {{joinedPath(*base, row.path), row.children, "", {}}};
    };
    std::vector<CatalogRule> rules;
    rules.reserve(std::size(developerRows));
    for (const DeveloperRow& row : developerRows) {
        // Texts are translated here, at each call, since the table holds only their keys. A
        // minimum age of 0 makes isOldEnough accept items of any age.
        rules.push_back({
            .id = row.id,
            .category = CleanupCategory::developer,
            .owner = row.owner,
            .roots = rootsOf(row),
            .risk = row.risk,
            .reason = L(row.reason),
            .consequence = L(row.consequence),
            .regeneration = L(row.regeneration),
            .closeFirst =
                row.closesXcode ? std::vector<std::string>{"com.apple.dt.Xcode"} : std::vector<std::string>{},
            .minimumAgeDays = 0,
        });
    }
    return rules;
}

} // namespace pelx::CleanupCatalog
