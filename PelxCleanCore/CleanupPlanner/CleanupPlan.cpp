#include "CleanupPlanner/CleanupPlan.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "Base/TextOrder.h"
#include "CleanupPlanner/PerceivedLength.h"

namespace pelx {

namespace {

// True when `path` begins with one of `folders` followed by "/". Checking each "/" of the path
// against the set is the same test as comparing with every kept folder, without the quadratic cost.
bool liesInside(const std::string& path, const std::unordered_set<std::string_view>& folders) {
    if (folders.empty()) return false;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (folders.contains(std::string_view(path).substr(0, slash))) return true;
    return false;
}

} // namespace

CleanupPlan::CleanupPlan(std::vector<CleanupItem> items) {
    // Shortest path first, so every folder comes before what lies inside it.
    std::vector<std::pair<size_t, CleanupItem*>> byLength;
    byLength.reserve(items.size());
    for (CleanupItem& item : items) byLength.emplace_back(perceivedLength(item.path), &item);
    std::ranges::stable_sort(byLength, {}, &std::pair<size_t, CleanupItem*>::first);

    std::unordered_set<std::string> keptPaths;
    std::unordered_set<std::string_view> keptFolders;
    std::vector<CleanupItem*> kept;
    for (const auto& [length, item] : byLength) {
        if (keptPaths.contains(item->path)) continue;
        if (liesInside(item->path, keptFolders)) continue;
        keptPaths.insert(item->path);
        if (item->measurement.isDirectory) keptFolders.insert(item->path);
        kept.push_back(item);
    }
    // A path inside a folder is nearly always perceived as longer, but a folder name ending in a
    // prefix character (U+0600) joins the "/" after it into one character, and a name starting
    // with a combining mark joins the next: then the two lengths tie and the inner item can come
    // first. Dropping it here keeps the plan from counting those bytes twice.
    std::erase_if(kept, [&](const CleanupItem* item) { return liesInside(item->path, keptFolders); });

    std::ranges::stable_sort(kept, std::greater<>(),
                             [](const CleanupItem* item) { return item->measurement.allocated; });
    items_.reserve(kept.size());
    for (CleanupItem* item : kept) items_.push_back(std::move(*item));
}

int64_t CleanupPlan::logicalSize() const { return totalOf(items_, &Measurement::logical); }

int64_t CleanupPlan::allocatedSize() const { return totalOf(items_, &Measurement::allocated); }

int64_t CleanupPlan::fileCount() const { return totalOf(items_, &Measurement::files); }

RecoverableEstimate CleanupPlan::recoverable() const {
    RecoverableEstimate total = RecoverableEstimate::zero();
    for (const CleanupItem& item : items_) total = total + item.measurement.recoverable();
    return total;
}

Risk CleanupPlan::highestRisk() const {
    Risk highest = Risk::low;
    for (const CleanupItem& item : items_) highest = std::max(highest, item.risk);
    return highest;
}

std::vector<CleanupPlan::RiskGroup> CleanupPlan::byRisk() const {
    std::vector<RiskGroup> groups;
    for (Risk risk : {Risk::high, Risk::review, Risk::low}) {
        RiskGroup group{risk, {}};
        for (const CleanupItem& item : items_)
            if (item.risk == risk) group.items.push_back(item);
        if (!group.items.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<std::string> CleanupPlan::appsToClose() const {
    std::vector<std::string> apps;
    for (const CleanupItem& item : items_)
        apps.insert(apps.end(), item.closeFirst.begin(), item.closeFirst.end());
    std::ranges::sort(apps, [](const std::string& a, const std::string& b) { return textLess(a, b); });
    const auto repeated = std::ranges::unique(apps);
    apps.erase(repeated.begin(), repeated.end());
    return apps;
}

} // namespace pelx
