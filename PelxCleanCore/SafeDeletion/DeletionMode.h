#pragma once

#include <optional>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// How a cleanup run removes its items.
enum class DeletionMode {
    moveToTrash, ///< into the Trash, from where they can be put back
    permanent,   ///< for good; only for items already in the Trash
};

/// The case names, which are how a mode is written as text.
inline constexpr EnumNames<DeletionMode, 2> deletionModeNames{
    {{DeletionMode::moveToTrash, "moveToTrash"}, {DeletionMode::permanent, "permanent"}}};

[[nodiscard]] constexpr std::string_view rawValue(DeletionMode mode) { return deletionModeNames.name(mode); }
/// The mode whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<DeletionMode> deletionModeFromRawValue(std::string_view text) {
    return deletionModeNames.value(text);
}

} // namespace pelx
