#include <algorithm>
#include <chrono>

#include "Base/TextOrder.h"
#include "CleanupPlanner/CleanupCatalog.h"
#include "CleanupPlanner/TemporaryItemPolicy.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/LinkedFolder.h"
#include "Platform/Files/PathComponents.h"

namespace pelx::CleanupCatalog {

namespace {

using PathSet = std::unordered_set<std::string>;

// Home-relative paths are joined as text: a home ending in "/" gives a doubled "/", and every
// path set below is built the same way, so the overlap tests still match.
std::string resolvedPath(const CatalogRule& rule, const std::string& home) {
    if (rule.path.starts_with('/')) return standardizedPath(rule.path);
    return home + "/" + rule.path;
}

// True when the temporary folder is the home or lies above it: its "old items" would then be the
// user's own documents (or the whole system, for "/").
bool holdsHome(const std::string& temporary, const std::string& home) {
    const std::string standardHome = standardizedPath(home);
    return temporary == "/" || standardHome == temporary || standardHome.starts_with(temporary + "/");
}

// True when `child` is, or holds, a location that another rule of the table reports by itself.
bool coversStandAloneLocation(const std::string& child, const PathSet& standAlone) {
    if (standAlone.contains(child)) return true;
    const std::string prefix = child + "/";
    return std::ranges::any_of(standAlone, [&](const std::string& path) { return path.starts_with(prefix); });
}

struct CandidateFilter {
    Section section;
    const PathSet& standAlone;
    const PathSet& developerPaths;
    const DiscoveryEnvironment& environment;

    [[nodiscard]] bool accepts(const CatalogRule& rule, const std::string& name,
                               const std::string& child) const {
        if (name == ".DS_Store" || name == ".localized") return false;
        if (coversStandAloneLocation(child, standAlone)) return false;
        if (rule.id == "user-caches") {
            if (excludedCacheNames().contains(name) || name.starts_with("com.apple.")) return false;
            if (section == Section::caches && developerPaths.contains(child)) return false;
        }
        if (rule.id == "user-logs" && name == "DiagnosticReports") return false;
        if (rule.id == "tmp-user" && !mayProposeTemporaryItem(child, environment.ownerID)) return false;
        return true;
    }
};

std::vector<std::string> candidatesOf(const CatalogRule& rule, const std::string& resolved,
                                      const CandidateFilter& filter) {
    if (!rule.children) return {resolved};
    std::vector<std::string> candidates;
    // A folder that cannot be listed contributes nothing and is not reported. The listing comes
    // in byte order; names are taken in text order, so a decomposed accent sorts as its letter.
    std::vector<std::string> names = FolderListing::names(resolved).value_or(std::vector<std::string>{});
    std::ranges::sort(names, [](const std::string& a, const std::string& b) { return textLess(a, b); });
    for (const std::string& name : names) {
        std::string child = resolved + "/" + name;
        if (filter.accepts(rule, name, child)) candidates.push_back(std::move(child));
    }
    return candidates;
}

// An age exactly equal to the limit passes, and so does a candidate without a modification date.
bool isOldEnough(const CatalogRule& rule, const Measurement& measurement, Date now) {
    if (rule.minimumAgeDays < 1 || !measurement.modified) return true;
    const double age = std::chrono::duration<double>(now - *measurement.modified).count();
    return !(static_cast<double>(rule.minimumAgeDays) * 86'400.0 > age);
}

CleanupItem makeItem(const CatalogRule& rule, std::string path, Measurement measurement,
                     const std::unordered_map<std::string, std::string>& appNames) {
    std::string owner = rule.owner;
    std::vector<std::string> closeFirst = rule.closeFirst;
    if (owner.empty()) {
        std::string name = lastPathComponent(path);
        if (const auto app = appNames.find(name); app != appNames.end()) {
            owner = app->second;
            closeFirst = {std::move(name)};
        } else {
            owner = std::move(name);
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

} // namespace

std::vector<CleanupItem> discover(Section section, const std::string& home, int64_t minimumSize,
                                  const std::unordered_map<std::string, std::string>& appNames,
                                  const std::function<bool()>& isCancelled,
                                  const DiscoveryEnvironment& environment) {
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    const std::vector<CatalogRule> table = rules(section);

    PathSet standAlone;
    for (const CatalogRule& rule : table)
        if (!rule.children) standAlone.insert(resolvedPath(rule, home));
    PathSet developerPaths;
    for (const CatalogRule& rule : developerRules()) developerPaths.insert(home + "/" + rule.path);

    const Date now = environment.now();
    const CandidateFilter filter{section, standAlone, developerPaths, environment};
    std::vector<CleanupItem> items;
    for (const CatalogRule& rule : table) {
        if (cancelled()) break;
        const std::string resolved = resolvedPath(rule, home);
        // With a home-folder override the real user's temporary folder is never examined.
        if (rule.id == "tmp-user" && (environment.processHome() != home || holdsHome(resolved, home)))
            continue;
        const std::string& base = rule.path.starts_with('/') ? resolved : home;
        for (std::string& candidate : candidatesOf(rule, resolved, filter)) {
            if (cancelled()) break;
            // Through a link the path would name, measure and hand for removal something elsewhere.
            if (platform::passesThroughLink(base, candidate.substr(0, candidate.rfind('/')))) continue;
            const std::optional<Measurement> measurement = environment.measure(candidate);
            if (!measurement || measurement->allocated < minimumSize) continue;
            if (!isOldEnough(rule, *measurement, now)) continue;
            items.push_back(makeItem(rule, std::move(candidate), *measurement, appNames));
        }
    }
    std::ranges::stable_sort(items, std::greater<>(),
                             [](const CleanupItem& i) { return i.measurement.allocated; });
    return items;
}

} // namespace pelx::CleanupCatalog
