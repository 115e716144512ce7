/*
 * Copies the paths of a plan's items into a set, so items added to the plan later are not covered.
 */
#include "CleanupPlanner/CleanupAuthorization.h"

#include <chrono>

namespace pelx {

CleanupAuthorization::CleanupAuthorization(const CleanupPlan& plan, bool highRiskAcknowledged)
    : highRiskAcknowledged(highRiskAcknowledged), confirmedAt(std::chrono::system_clock::now()) {
    for (const CleanupItem& item : plan.items()) confirmedPaths.insert(item.path);
}

} // namespace pelx
