#pragma once

#include <string>

#include "CleanupPlanner/CleanupPlan.h"
#include "SafeDeletion/DeletionMode.h"

namespace pelx {

/// The preview waiting for the user's decision, shown as a sheet keyed by `id`. `plan` is
/// already normalised. A plain value.
struct PreviewRequest {
    std::string id; ///< a fresh random UUID per request, upper-case text
    CleanupPlan plan;
    DeletionMode mode = DeletionMode::moveToTrash;
};

} // namespace pelx
