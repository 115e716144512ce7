#include "CleanupPlanner/CleanupCatalog.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::CleanupCatalog {

namespace {

struct DeveloperRow {
    const char* id;
    const char* owner;
    const char* path;
    bool children;
    Risk risk;
    bool closesXcode; ///< closeFirst is "com.apple.dt.Xcode", else empty
    const char* reason;
    const char* consequence;
    const char* regeneration;
};

constexpr const char* deviceSupportReason =
    "Debug symbols copied from a connected device for one OS version.";
constexpr const char* deviceSupportConsequence =
    "Xcode copies them again (several minutes) the next time a device with this OS version is connected.";
constexpr const char* deviceSupportRegeneration = "Copied again from the device";

constexpr DeveloperRow developerRows[] = {
    {"xcode-deriveddata", "Xcode", "Library/Developer/Xcode/DerivedData", true, Risk::low, true,
     "Build products, indexes and module caches of one Xcode project.",
     "The next build of this project is a full build and the index is rebuilt.",
     "Full rebuild (minutes on large projects)"},
    {"xcode-archives", "Xcode", "Library/Developer/Xcode/Archives", true, Risk::review, false,
     "Archives made with Product > Archive. They contain the dSYM files needed to symbolicate crash reports "
     "of "
     "shipped builds.",
     "The archived builds can no longer be re-exported, and their crash reports can no longer be "
     "symbolicated "
     "from this Mac.",
     "Cannot be regenerated identically"},
    {"xcode-ios-devicesupport", "Xcode", "Library/Developer/Xcode/iOS DeviceSupport", true, Risk::low, true,
     deviceSupportReason, deviceSupportConsequence, deviceSupportRegeneration},
    {"xcode-watchos-devicesupport", "Xcode", "Library/Developer/Xcode/watchOS DeviceSupport", true, Risk::low,
     true, deviceSupportReason, deviceSupportConsequence, deviceSupportRegeneration},
    {"xcode-previews", "Xcode", "Library/Developer/Xcode/UserData/Previews", false, Risk::low, true,
     "SwiftUI preview build products and simulator data.", "Previews are rebuilt on next use.",
     "Rebuilt on demand"},
    {"xcode-documentation", "Xcode", "Library/Developer/Xcode/DocumentationCache", false, Risk::low, true,
     "Compiled documentation index.", "Xcode rebuilds the documentation index.", "Rebuilt on demand"},
    {"coresimulator-caches", "Simulator", "Library/Developer/CoreSimulator/Caches", false, Risk::low, false,
     "Shared caches of the simulator runtimes (dyld caches).",
     "The first launch of each simulator runtime is slower while the cache is rebuilt.",
     "Rebuilt on first simulator boot"},
    {"swiftpm-cache", "Swift Package Manager", "Library/Caches/org.swift.swiftpm", false, Risk::low, false,
     "Downloaded package repositories and manifests cache.",
     "Packages are fetched again from their sources at the next resolution (network required).",
     "Downloaded again"},
    {"cocoapods-cache", "CocoaPods", "Library/Caches/CocoaPods", false, Risk::low, false,
     "Downloaded pod sources.", "Pods are downloaded again at the next pod install.", "Downloaded again"},
    {"carthage-cache", "Carthage", "Library/Caches/org.carthage.CarthageKit", false, Risk::low, false,
     "Carthage dependency checkouts and build cache.", "Dependencies are fetched and built again.",
     "Downloaded and rebuilt"},
    {"homebrew-cache", "Homebrew", "Library/Caches/Homebrew", false, Risk::low, false,
     "Downloaded bottles and source archives of installed formulae.",
     "Installed software keeps working. A reinstall downloads the archive again.", "Downloaded again"},
    {"npm-cache", "npm", ".npm/_cacache", false, Risk::low, false,
     "Content-addressed cache of downloaded npm packages.",
     "Packages are downloaded again at the next npm install.", "Downloaded again"},
    {"yarn-cache", "Yarn", "Library/Caches/Yarn", false, Risk::low, false,
     "Cache of downloaded Yarn packages.", "Packages are downloaded again at the next install.",
     "Downloaded again"},
    {"pnpm-store", "pnpm", "Library/pnpm/store", false, Risk::review, false,
     "pnpm content store. Projects link their node_modules into it.",
     "Existing projects must run pnpm install again before they work.",
     "Downloaded again; projects need reinstalling"},
    {"pip-cache", "pip", "Library/Caches/pip", false, Risk::low, false,
     "Cache of downloaded and built Python wheels.",
     "Wheels are downloaded or built again at the next pip install.", "Downloaded again"},
    {"uv-cache", "uv", ".cache/uv", false, Risk::review, false,
     "uv package cache. Environments created by uv may link files into it.",
     "Packages are downloaded again; environments that link into the cache may need to be recreated.",
     "Downloaded again"},
    {"gradle-caches", "Gradle", ".gradle/caches", false, Risk::low, false,
     "Downloaded dependencies and build caches of Gradle.",
     "The next Gradle build downloads dependencies again and starts cold.", "Downloaded again"},
    {"maven-repository", "Maven", ".m2/repository", false, Risk::review, false,
     "Local Maven repository. It also holds artifacts you installed locally with mvn install.",
     "Remote dependencies are downloaded again. Locally installed artifacts are lost until rebuilt.",
     "Remote: downloaded again. Local artifacts: rebuild"},
    {"cargo-registry", "Cargo", ".cargo/registry", false, Risk::low, false,
     "Downloaded crate archives and their extracted sources.",
     "Crates are downloaded again at the next build.", "Downloaded again"},
    {"go-build", "Go", "Library/Caches/go-build", false, Risk::low, false, "Go build cache.",
     "The next go build recompiles everything.", "Rebuilt"},
    {"go-modcache", "Go", "go/pkg/mod", false, Risk::review, false, "Go module cache (read-only files).",
     "Modules are downloaded again. Offline builds fail until then.", "Downloaded again"},
    {"playwright-browsers", "Playwright", "Library/Caches/ms-playwright", false, Risk::low, false,
     "Browser binaries downloaded by Playwright.",
     "Playwright downloads the browsers again at the next install.", "Downloaded again"},
    {"android-avd-cache", "Android", ".android/cache", false, Risk::low, false, "Android SDK tool cache.",
     "Recreated by the Android tools.", "Rebuilt"},
};

} // namespace

std::vector<CatalogRule> developerRules() {
    std::vector<CatalogRule> rules;
    rules.reserve(std::size(developerRows));
    for (const DeveloperRow& row : developerRows) {
        rules.push_back({
            .id = row.id,
            .category = CleanupCategory::developer,
            .owner = row.owner,
            .path = row.path,
            .children = row.children,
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
