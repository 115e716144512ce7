#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "CleanupPlanner/CleanupPlan.h"
#include "SafeDeletion/DeletionMode.h"

namespace pelx::CleanupPreviewRules {

/// The text that confirms a permanent deletion, compared exactly: case-sensitive, nothing
/// trimmed, whatever language the rest of the sheet is in.
inline constexpr const char* deleteWord = "DELETE";

/// The plan the sheet lists and confirms: the request's items without the excluded paths,
/// normalised again. Nothing without exclusions: the request's plan itself is shown, uncopied.
[[nodiscard]] std::optional<CleanupPlan> reducedPlan(const CleanupPlan& requested,
                                                     const std::set<std::string>& excluded);

/// Whether the confirm button is enabled: the plan has items, a plan with a high-risk item is
/// acknowledged, and a permanent deletion is confirmed by typing exactly `deleteWord`.
[[nodiscard]] bool canConfirm(const CleanupPlan& plan, DeletionMode mode, bool acknowledged,
                              const QString& typed);

/// Whether one of the applications `item` must not run alongside is running.
[[nodiscard]] bool isBusy(const CleanupItem& item, const std::set<std::string>& runningBundleIDs);

/// The positions in `plan.items()` of the items of each risk that has any, high first, then
/// review, then low, each in plan order (the grouping of `CleanupPlan::byRisk` without copies).
struct RiskRows {
    Risk risk;
    std::vector<size_t> items;
};
[[nodiscard]] std::vector<RiskRows> rowsByRisk(const CleanupPlan& plan);

} // namespace pelx::CleanupPreviewRules
