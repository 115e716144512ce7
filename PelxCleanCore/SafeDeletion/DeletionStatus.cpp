/*
 * Gives a status its label for the user, localised through `L` at each call.
 */
#include "SafeDeletion/DeletionStatus.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string title(DeletionStatus status) {
    switch (status) {
    case DeletionStatus::movedToTrash:
        return L("Moved to Trash");
    case DeletionStatus::permanentlyDeleted:
        return L("Permanently deleted");
    case DeletionStatus::skipped:
        return L("Skipped");
    case DeletionStatus::failed:
        return L("Failed");
    case DeletionStatus::requiresManualAction:
        return L("Requires manual action");
    }
    // Reached only by a value outside the named cases; without a `default`, compilers can warn
    // when a new case is not handled.
    return L("Failed");
}

} // namespace pelx
