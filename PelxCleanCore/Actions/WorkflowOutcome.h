#pragma once

#include <optional>
#include <vector>

#include "Actions/WorkflowEvent.h"
#include "CleanupPlanner/CleanupItem.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// What a run that did not throw hands back. A plain value.
struct WorkflowOutcome {
    /// The whole log when the run ended.
    std::vector<WorkflowEvent> events;
    /// Items collected since the last move to the Trash (or since the start).
    std::vector<CleanupItem> collected;
    /// The report of the latest move to the Trash; nothing when none ran, and always nothing
    /// after a declined review.
    std::optional<DeletionReport> report;
    /// Every deletion report the run made, in order, whatever became of the run: items moved
    /// before a declined review or a cancel are in the Trash all the same, and only these
    /// records let the user put them back. Store and absorb every one.
    std::vector<DeletionReport> reports;
    /// Stopped at a cancel test or by a declined review.
    bool cancelled = false;
    /// A report step ran and the run was not stopped early.
    bool wantsReport = false;
};

} // namespace pelx
