#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// The outcome of one item of a cleanup run.
enum class DeletionStatus { movedToTrash, permanentlyDeleted, skipped, failed, requiresManualAction };

/// The case names, which are how a status is written as text.
inline constexpr EnumNames<DeletionStatus, 5> deletionStatusNames{{
    {DeletionStatus::movedToTrash, "movedToTrash"},
    {DeletionStatus::permanentlyDeleted, "permanentlyDeleted"},
    {DeletionStatus::skipped, "skipped"},
    {DeletionStatus::failed, "failed"},
    {DeletionStatus::requiresManualAction, "requiresManualAction"},
}};

inline constexpr std::array<DeletionStatus, 5> allDeletionStatuses = deletionStatusNames.values();

[[nodiscard]] constexpr std::string_view rawValue(DeletionStatus status) {
    return deletionStatusNames.name(status);
}
/// The status whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<DeletionStatus> deletionStatusFromRawValue(std::string_view text) {
    return deletionStatusNames.value(text);
}
/// The user-visible label, localised ("Moved to Trash", "Skipped"...).
[[nodiscard]] std::string title(DeletionStatus status);

} // namespace pelx
