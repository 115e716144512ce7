/*
 * Splitting is left to `textPieces`; the generic check lowers a copy of the part and looks it up
 * whole in a fixed table.
 */
#include "Base/IdentifierParts.h"

#include "Base/TextPieces.h"

#include <algorithm>
#include <array>
#include <string>

namespace pelx {

std::vector<std::string_view> identifierParts(std::string_view identifier) {
    return textPieces(identifier, '.');
}

bool isGenericIdentifierPart(std::string_view part) {
    static constexpr std::array<std::string_view, 5> generic{"app", "application", "client", "desktop",
                                                             "gui"};
    std::string lower(part);
    // Folds ASCII letters only, whatever the locale: "GUI" matches "gui"; other bytes stay.
    std::ranges::transform(lower, lower.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return std::ranges::find(generic, lower) != generic.end();
}

} // namespace pelx
