#pragma once

#include <optional>
#include <string_view>

namespace pelx {

/// How a cleanup run removes its items.
enum class DeletionMode {
    moveToTrash, ///< into the Trash, from where they can be put back
    permanent,   ///< for good; only for items already in the Trash
};

/// The case name, which is how the mode is written as text.
[[nodiscard]] std::string_view rawValue(DeletionMode mode);
/// The mode whose case name is exactly `text`, else nothing.
[[nodiscard]] std::optional<DeletionMode> deletionModeFromRawValue(std::string_view text);

} // namespace pelx
