/*
 * Decides what the cleanup preview holds, how it is grouped and when it may be confirmed, as
 * functions of their arguments with no state. The functions pass over whole plans and leave the
 * one given unchanged.
 */
#include "ScreenParts/Cleanup/CleanupPreviewRules.h"

#include <algorithm>
#include <array>

namespace pelx::CleanupPreviewRules {

std::optional<CleanupPlan> reducedPlan(const CleanupPlan& requested, const std::set<std::string>& excluded) {
    // No exclusions gives no plan, sparing a copy of the items. Exclusions that match no path
    // still give a full copy, and excluding each item gives an empty plan, which canConfirm
    // refuses.
    if (excluded.empty()) return std::nullopt;
    std::vector<CleanupItem> kept;
    kept.reserve(requested.items().size());
    for (const CleanupItem& item : requested.items())
        if (!excluded.count(item.path)) kept.push_back(item);
    return CleanupPlan(std::move(kept));
}

bool canConfirm(const CleanupPlan& plan, DeletionMode mode, bool acknowledged, const QString& typed) {
    if (plan.isEmpty()) return false;
    if (plan.highestRisk() == Risk::high && !acknowledged) return false;
    // The typed word must match exactly, including case and spaces, and is checked for permanent
    // deletion alone.
    if (mode == DeletionMode::permanent && typed != QLatin1String(deleteWord)) return false;
    return true;
}

bool isBusy(const CleanupItem& item, const std::set<std::string>& runningBundleIDs) {
    // An item that names no application to close is never busy.
    return std::any_of(item.closeFirst.begin(), item.closeFirst.end(),
                       [&](const std::string& id) { return runningBundleIDs.count(id) > 0; });
}

std::vector<RiskRows> rowsByRisk(const CleanupPlan& plan) {
    std::vector<RiskRows> groups;
    // This order is the order of the groups on screen. An item appears under the one level it
    // matches.
    for (const Risk risk : std::array{Risk::high, Risk::review, Risk::low}) {
        RiskRows group{risk, {}};
        const std::vector<CleanupItem>& items = plan.items();
        // Collects positions rather than copies, in ascending order, so items keep the plan's
        // order within a group and the result is valid while the plan is unchanged.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].risk == risk) group.items.push_back(i);
        if (!group.items.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace pelx::CleanupPreviewRules
