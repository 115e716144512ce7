/*
 * Turns match confidences into localised labels, and raw integers back into confidences.
 */
#include "Applications/AssociatedFile.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string title(AssociatedFile::Confidence confidence) {
    switch (confidence) {
    case AssociatedFile::Confidence::nameMatch:
        return L("Name match only");
    case AssociatedFile::Confidence::sharedGroup:
        return L("Shared by the developer's apps");
    case AssociatedFile::Confidence::identifier:
        return L("Matches the bundle identifier");
    }
    // Reached only by a value cast from outside the enumerators, which gets the weakest claim.
    return L("Name match only");
}

std::optional<AssociatedFile::Confidence> confidenceFromRawValue(int value) {
    // The bounds mirror the enumerators, so 3 gives nothing; adding one above 2 means raising the
    // limit.
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<AssociatedFile::Confidence>(value);
}

} // namespace pelx
