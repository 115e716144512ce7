#pragma once

#include <memory>
#include <string>

#include "Actions/ReviewRequest.h"
#include "CleanupPlanner/CleanupPlan.h"
#include "SafeDeletion/DeletionMode.h"

namespace pelx {

/// The preview waiting for the user's decision, shown as a sheet keyed by `id`. `plan` is
/// already normalised. A plain value; copies share the continuation.
struct PreviewRequest {
    std::string id; ///< a fresh random UUID per request, upper-case text
    CleanupPlan plan;
    DeletionMode mode = DeletionMode::moveToTrash;
    /// Present only while an action run waits for this review: the model answers it once, with
    /// the confirmed plan and its authorization or with nothing (declined). Dropping the last
    /// copy unanswered declines it, so a waiting run is never left suspended.
    std::shared_ptr<ReviewReply> continuation;
};

} // namespace pelx
