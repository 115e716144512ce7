#include <algorithm>
#include <chrono>
#include <sys/stat.h>

#include "Base/TextOrder.h"
#include "CleanupPlanner/CleanupCatalog.h"
#include "CleanupPlanner/SandboxCache.h"
#include "CleanupPlanner/TemporaryItemPolicy.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Process/XdgFolders.h"

namespace pelx::CleanupCatalog {

namespace {

using PathSet = std::unordered_set<std::string>;

// A sandbox's cache folder is proposed whole, so an excluded name inside it holds it all back.
bool holdsExcludedName(const std::string& folder) {
    const std::optional<std::vector<std::string>> names = FolderListing::names(folder);
    // What cannot be listed cannot be told apart; it is not measured completely either.
    return !names || std::ranges::any_of(
                         *names, [](const std::string& name) { return excludedCacheNames().contains(name); });
}

// Only regular files and folders are items (and only files are logs): a link would be measured,
// and removed, as itself while it stands for something elsewhere, and sockets, FIFOs and devices
// are nothing to clean.
bool hasItemType(const std::string& path, bool fileOnly) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISREG(info.st_mode) || (!fileOnly && S_ISDIR(info.st_mode));
}

/// The locations the other rules report by themselves, and every folder above one of them, so
/// that a user-cache candidate that is or holds one is found in one look-up.
struct StandAlone {
    PathSet locations;
    PathSet holders;

    void add(const std::string& path) {
        locations.insert(path);
        for (std::string folder = parentPath(path); folder.size() > 1 && holders.insert(folder).second;
             folder = parentPath(folder)) {
        }
    }
    [[nodiscard]] bool covers(const std::string& candidate) const {
        return locations.contains(candidate) || holders.contains(candidate);
    }
};

struct CandidateFilter {
    Section section;
    const StandAlone& standAlone;
    const PathSet& developerPaths;
    const DiscoveryEnvironment& environment;

    [[nodiscard]] bool accepts(const CatalogRule& rule, const CatalogRoot& root, const std::string& name,
                               const std::string& candidate) const {
        if (rule.id == "user-caches") {
            if (standAlone.covers(candidate)) return false;
            if (excludedCacheNames().contains(name) || name.starts_with("com.apple.")) return false;
            if (section == Section::caches && developerPaths.contains(candidate)) return false;
            if (!root.application.empty() && holdsExcludedName(candidate)) return false;
        }
        if (rule.id == "tmp-user") return mayProposeTemporaryItem(candidate, environment.ownerID);
        return hasItemType(candidate, rule.id == "user-logs");
    }
};

std::vector<std::string> candidatesOf(const CatalogRule& rule, const CatalogRoot& root,
                                      const CandidateFilter& filter) {
    if (!root.children)
        return filter.accepts(rule, root, lastPathComponent(root.path), root.path)
                   ? std::vector{root.path}
                   : std::vector<std::string>{};
    std::vector<std::string> candidates;
    // A folder that cannot be listed contributes nothing and is not reported. The listing comes
    // in byte order; names are taken in text order, so a decomposed accent sorts as its letter.
    std::vector<std::string> names = FolderListing::names(root.path).value_or(std::vector<std::string>{});
    std::ranges::sort(names, [](const std::string& a, const std::string& b) { return textLess(a, b); });
    for (const std::string& name : names) {
        std::string child = joinedPath(root.path, name);
        if (filter.accepts(rule, root, name, child)) candidates.push_back(std::move(child));
    }
    return candidates;
}

// An age exactly equal to the limit passes, and so does a candidate without a modification date.
bool isOldEnough(const CatalogRule& rule, const Measurement& measurement, Date now) {
    if (rule.minimumAgeDays < 1 || !measurement.modified) return true;
    const double age = std::chrono::duration<double>(now - *measurement.modified).count();
    return !(static_cast<double>(rule.minimumAgeDays) * 86'400.0 > age);
}

CleanupItem makeItem(const CatalogRule& rule, const CatalogRoot& root, std::string path,
                     Measurement measurement, const std::unordered_map<std::string, std::string>& appNames) {
    std::string owner = rule.owner;
    std::vector<std::string> closeFirst = root.closeFirst.empty() ? rule.closeFirst : root.closeFirst;
    if (owner.empty()) {
        // A sandbox's cache folder is called "cache" in every sandbox: its id names the owner.
        std::string key = root.application.empty() ? lastPathComponent(path) : root.application;
        if (const auto app = appNames.find(key); app != appNames.end()) {
            owner = app->second;
            if (closeFirst.empty()) closeFirst = {std::move(key)};
        } else {
            // An unknown sandbox still reads as an application, not as a reverse-DNS id.
            owner = root.application.empty() ? std::move(key) : SandboxCache::readableName(key);
        }
    }
    return CleanupItem{
        .path = std::move(path),
        .category = rule.category,
        .risk = rule.risk,
        .reason = rule.reason,
        .consequence = rule.consequence,
        .measurement = measurement,
        .owner = std::move(owner),
        .regeneration = rule.regeneration,
        .closeFirst = std::move(closeFirst),
        .verifyAgainst = std::nullopt,
        .confidenceNote = std::nullopt,
    };
}

/// The folder below which no link may stand on the way to `candidate`: the deepest of `bases`
/// that holds it, or its own parent when none does.
const std::string* trustedBase(const std::vector<std::string>& bases, const std::string& candidate) {
    const std::string* found = nullptr;
    for (const std::string& base : bases)
        if (candidate.starts_with(base + "/") && (!found || base.size() > found->size())) found = &base;
    return found;
}

} // namespace

bool examinesTemporaryFolder(const std::string& temporary, const std::string& home,
                             const DiscoveryEnvironment& environment) {
    // With a home-folder override the real user's temporary folder is never examined; nor is one
    // that is the home or lies above it: its "old items" would be the user's own documents (or
    // the whole system, for "/").
    const std::string standardHome = standardizedPath(home);
    return standardizedPath(environment.processHome()) == standardHome &&
           !isAtOrUnder(standardHome, temporary, RootFolder::holdsEveryPath);
}

std::vector<CleanupItem> discover(Section section, const std::string& home, int64_t minimumSize,
                                  const std::unordered_map<std::string, std::string>& appNames,
                                  const std::function<bool()>& isCancelled,
                                  const DiscoveryEnvironment& environment) {
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    const std::string standardHome = standardizedPath(home);
    const std::vector<CatalogRule> table = rules(section, standardHome);

    StandAlone standAlone;
    for (const CatalogRule& rule : table)
        if (rule.id != "user-caches")
            for (const CatalogRoot& root : rule.roots)
                if (!root.children) standAlone.add(root.path);
    PathSet developerPaths;
    if (section == Section::caches)
        for (const CatalogRule& rule : developerRules(standardHome))
            for (const CatalogRoot& root : rule.roots) developerPaths.insert(root.path);

    const platform::XdgFolders xdg = platform::XdgFolders::of(standardHome);
    const std::string temporary = standardizedPath(platform::temporaryDirectory());
    // The user's own folders are trusted up to the home; a cache or data folder set elsewhere
    // up to itself (the cache folder where it is read); the temporary folder up to itself.
    const std::vector<std::string> bases{standardHome, xdg.cacheTarget.value_or(xdg.cache), xdg.data,
                                         temporary};

    const Date now = environment.now();
    const CandidateFilter filter{section, standAlone, developerPaths, environment};
    std::vector<CleanupItem> items;
    for (const CatalogRule& rule : table) {
        if (cancelled()) break;
        for (const CatalogRoot& root : rule.roots) {
            if (rule.id == "tmp-user" && !examinesTemporaryFolder(root.path, standardHome, environment))
                continue;
            for (std::string& candidate : candidatesOf(rule, root, filter)) {
                if (cancelled()) break;
                // Through a link the path would name, measure and hand for removal something elsewhere.
                const std::string* base = trustedBase(bases, candidate);
                if (base && platform::passesThroughLink(*base, parentPath(candidate))) continue;
                // Partly unreadable: its size is unknown, and its removal could not be complete.
                const std::optional<Measurement> measurement = environment.measure(candidate);
                if (!measurement || measurement->incomplete || measurement->allocated < minimumSize) continue;
                if (!isOldEnough(rule, *measurement, now)) continue;
                items.push_back(makeItem(rule, root, std::move(candidate), *measurement, appNames));
            }
        }
    }
    std::ranges::stable_sort(items, std::greater<>(),
                             [](const CleanupItem& i) { return i.measurement.allocated; });
    return items;
}

} // namespace pelx::CleanupCatalog
