#include "SafeDeletion/DeletionStatus.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string_view rawValue(DeletionStatus status) {
    switch (status) {
    case DeletionStatus::movedToTrash:
        return "movedToTrash";
    case DeletionStatus::permanentlyDeleted:
        return "permanentlyDeleted";
    case DeletionStatus::skipped:
        return "skipped";
    case DeletionStatus::failed:
        return "failed";
    case DeletionStatus::requiresManualAction:
        return "requiresManualAction";
    }
    return "failed";
}

std::optional<DeletionStatus> deletionStatusFromRawValue(std::string_view text) {
    for (const DeletionStatus status : allDeletionStatuses)
        if (rawValue(status) == text) return status;
    return std::nullopt;
}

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
    return L("Failed");
}

} // namespace pelx
