#pragma once

#include <string>
#include <unordered_set>

#include "Base/Date.h"
#include "CleanupPlanner/CleanupPlan.h"

namespace pelx {

/// The user's confirmation of one plan: the paths confirmed, whether the high-risk items were
/// explicitly acknowledged, and when. Holds no reference to the plan; the two travel as a pair.
/// A plain value, callable from any thread.
struct CleanupAuthorization {
    /// Confirms exactly the paths of `plan`'s items, now.
    CleanupAuthorization(const CleanupPlan& plan, bool highRiskAcknowledged);

    /// True when `path` was among the confirmed paths (exact text).
    [[nodiscard]] bool covers(const std::string& path) const { return confirmedPaths.contains(path); }

    std::unordered_set<std::string> confirmedPaths;
    bool highRiskAcknowledged = false;
    Date confirmedAt;

    friend bool operator==(const CleanupAuthorization&, const CleanupAuthorization&) = default;
};

} // namespace pelx
