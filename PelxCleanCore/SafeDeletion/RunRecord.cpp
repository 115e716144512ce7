/*
 * Words the reason a stopped run gives, with a general sentence when `failure` is unset or returns
 * nothing.
 */
#include "SafeDeletion/RunRecord.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string RunRecord::stopText() const {
    const std::optional<std::string> why = failure ? failure() : std::nullopt;
    return why ? L("Stopped before this item: %@", *why)
               : L("Stopped before this item: the record of this cleanup cannot be kept.");
}

} // namespace pelx
