#pragma once

#include <optional>

#include "Actions/ReviewApproval.h"
#include "Actions/ReviewRequest.h"

namespace pelx {

/// Who decides, in a running action, whether what was collected may go to the Trash: the
/// application's preview in production, a script in tests.
class WorkflowReviewer {
public:
    virtual ~WorkflowReviewer() = default;

    /// Shows `request.plan()` (never empty) to the user and blocks until the answer: the plan to
    /// execute, which may hold fewer items, with its authorization; nothing when the user
    /// declined. Called on the run's thread, which holds no lock meanwhile. The runner answers
    /// the request itself, declined, when the run is cancelled during the review, and then takes
    /// it as declined whatever this returns; an implementation that waits for someone else's
    /// answer must therefore wait through `request.wait()`, so that a cancel ends the wait.
    [[nodiscard]] virtual std::optional<ReviewApproval> review(const ReviewRequest& request) = 0;
};

} // namespace pelx
