#pragma once

#include "CleanupPlanner/CleanupAuthorization.h"
#include "CleanupPlanner/CleanupPlan.h"

namespace pelx {

/// The user's yes to a review: the plan to execute (it may hold fewer items than the plan
/// offered) and the authorization that confirms it. A plain value.
struct ReviewApproval {
    CleanupPlan plan;
    CleanupAuthorization authorization;

    friend bool operator==(const ReviewApproval&, const ReviewApproval&) = default;
};

} // namespace pelx
