/*
 * Turns a deletion mode into text and back; the match is exact and case-sensitive, so "Permanent"
 * gives nothing, not a default mode.
 */
#include "SafeDeletion/DeletionMode.h"

namespace pelx {

std::string_view rawValue(DeletionMode mode) {
    return mode == DeletionMode::permanent ? "permanent" : "moveToTrash";
}

std::optional<DeletionMode> deletionModeFromRawValue(std::string_view text) {
    if (text == "moveToTrash") return DeletionMode::moveToTrash;
    if (text == "permanent") return DeletionMode::permanent;
    return std::nullopt;
}

} // namespace pelx
