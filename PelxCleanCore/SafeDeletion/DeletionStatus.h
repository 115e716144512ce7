#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelx {

/// The outcome of one item of a cleanup run.
enum class DeletionStatus { movedToTrash, permanentlyDeleted, skipped, failed, requiresManualAction };

inline constexpr std::array<DeletionStatus, 5> allDeletionStatuses{
    DeletionStatus::movedToTrash, DeletionStatus::permanentlyDeleted, DeletionStatus::skipped,
    DeletionStatus::failed, DeletionStatus::requiresManualAction};

/// The case name, which is how the status is written as text.
[[nodiscard]] std::string_view rawValue(DeletionStatus status);
/// The status whose case name is exactly `text`, else nothing.
[[nodiscard]] std::optional<DeletionStatus> deletionStatusFromRawValue(std::string_view text);
/// The user-visible label, localised ("Moved to Trash", "Skipped"...).
[[nodiscard]] std::string title(DeletionStatus status);

} // namespace pelx
