/*
 * Turns a risk level into its localised label; a value outside the enum reads as review required.
 */
#include "CleanupPlanner/Risk.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string title(Risk risk) {
    switch (risk) {
    case Risk::low:
        return L("Low risk");
    case Risk::review:
        return L("Review required");
    case Risk::high:
        return L("High risk");
    }
    return L("Review required");
}

} // namespace pelx
