#include "CleanupPlanner/CleanupPlan.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Base/TextOrder.h"
#include "CleanupPlanner/PerceivedLength.h"

namespace pelx {

namespace {

// Where the item is: its path with its folder resolved when it was measured, else as written.
std::string_view placeOf(const CleanupItem& item) {
    return item.measurement.realPath ? std::string_view(*item.measurement.realPath) : item.path;
}

// True when the item's path is where it is: no link of its folder was followed to reach it.
bool isAtRealPlace(const CleanupItem& item) { return item.measurement.realPath == item.path; }

// True when where the item lies was not resolved (a storage map item, or its folder's mount did
// not answer): it is compared as written against both spellings of the others.
bool isUnresolved(const CleanupItem& item) { return !item.measurement.realPath; }

// True when `path` begins with one of `folders` followed by "/". Checking each "/" of the path
// against the set is the same test as comparing with every kept folder, without the quadratic cost.
bool liesInside(std::string_view path, const std::unordered_set<std::string_view>& folders) {
    if (folders.empty()) return false;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
        if (folders.contains(path.substr(0, slash))) return true;
    return false;
}

} // namespace

CleanupPlan::CleanupPlan(std::vector<CleanupItem> items) {
    // Items at one place or of one file are one group; the group's item is its first at its real
    // place, else its first.
    std::vector<size_t> group(items.size());
    const auto root = [&group](size_t index) {
        while (group[index] != index) index = group[index] = group[group[index]];
        return index;
    };
    std::unordered_map<std::string_view, size_t> byPlace;
    // Resolved items by their written path, and unresolved ones by theirs (which is their place).
    std::unordered_map<std::string_view, size_t> resolvedByPath;
    std::unordered_map<std::string_view, size_t> unresolvedByPath;
    std::map<std::pair<uint64_t, uint64_t>, size_t> byFile;
    for (size_t index = 0; index < items.size(); ++index) {
        group[index] = index;
        const auto join = [&](size_t earlier) { group[root(index)] = root(earlier); };
        const CleanupItem& item = items[index];
        if (const auto [known, added] = byPlace.try_emplace(placeOf(item), index); !added)
            join(known->second);
        auto& sameSpelling = isUnresolved(item) ? resolvedByPath : unresolvedByPath;
        if (const auto other = sameSpelling.find(item.path); other != sameSpelling.end()) join(other->second);
        (isUnresolved(item) ? unresolvedByPath : resolvedByPath).try_emplace(item.path, index);
        if (const std::optional<FileIdentity> file = item.measurement.identity())
            if (const auto [known, added] = byFile.try_emplace({file->device, file->inode}, index); !added)
                join(known->second);
    }
    std::unordered_map<size_t, size_t> chosen;
    for (size_t index = 0; index < items.size(); ++index) {
        const auto [choice, added] = chosen.try_emplace(root(index), index);
        if (!added && !isAtRealPlace(items[choice->second]) && isAtRealPlace(items[index]))
            choice->second = index;
    }

    // Shortest place first, so every folder comes before what lies inside it.
    std::vector<std::pair<size_t, CleanupItem*>> byLength;
    byLength.reserve(chosen.size());
    for (size_t index = 0; index < items.size(); ++index)
        if (chosen.at(root(index)) == index)
            byLength.emplace_back(perceivedLength(placeOf(items[index])), &items[index]);
    std::ranges::stable_sort(byLength, {}, &std::pair<size_t, CleanupItem*>::first);

    // A folder holds what lies under its written path and under its real place; an unresolved
    // folder, known as written only, also holds the items written under it.
    std::unordered_set<std::string_view> keptFolders;
    std::unordered_set<std::string_view> unresolvedFolders;
    const auto held = [&](const CleanupItem& item) {
        return liesInside(placeOf(item), keptFolders) || liesInside(item.path, unresolvedFolders);
    };
    std::vector<CleanupItem*> kept;
    for (const auto& [length, item] : byLength) {
        if (held(*item)) continue;
        if (item->measurement.isDirectory) {
            keptFolders.insert(placeOf(*item));
            keptFolders.insert(item->path);
            if (isUnresolved(*item)) unresolvedFolders.insert(item->path);
        }
        kept.push_back(item);
    }
    // A place inside a folder is nearly always perceived as longer, but not always: a folder's
    // real place can be longer than the path of an item written under it through a link, a
    // folder name ending in a prefix character (U+0600) joins the "/" after it into one character,
    // and a name starting with a combining mark joins the next. Then the inner item can come
    // first; dropping it here keeps the plan from counting those bytes twice.
    std::erase_if(kept, [&](const CleanupItem* item) { return held(*item); });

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
