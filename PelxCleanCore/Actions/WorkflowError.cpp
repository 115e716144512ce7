#include "Actions/WorkflowError.h"

namespace pelx {

// The names are literals, so each view ends in a NUL.
const char* WorkflowError::what() const noexcept { return workflowErrorNames.name(kind_).data(); }

} // namespace pelx
