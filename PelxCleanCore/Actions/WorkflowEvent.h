#pragma once

#include <string>

#include "Base/Date.h"

namespace pelx {

/// One line of an action run's log, written after its step's work is done. A plain value kept
/// in memory only; identified by `id`.
struct WorkflowEvent {
    std::string id;      ///< a random UUID, upper-case
    int step = 0;        ///< 0-based position of the step that wrote it in the action's list
    std::string message; ///< localised when written
    Date date;

    friend bool operator==(const WorkflowEvent&, const WorkflowEvent&) = default;
};

} // namespace pelx
