/*
 * Turns a leftover into a cleanup candidate, its texts fixed in the language current at the call.
 */
#include "Applications/Leftover.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

CleanupItem Leftover::cleanupItem() const {
    CleanupItem item;
    item.path = path;
    item.category = CleanupCategory::leftover;
    // A name match is the only evidence, as `confidenceNote` tells the user.
    item.risk = Risk::review;
    item.reason =
        L("Named after the identifier “%@”, and no installed application with that identifier was found.",
          identifier);
    item.consequence =
        L("If the application is installed somewhere Pelx Clean did not look, or is a command-line "
          "tool, it loses these settings or data.");
    item.measurement = measurement;
    // With no installed application found, the identifier stands in as owner.
    item.owner = identifier;
    item.regeneration = L("Not regenerated");
    item.confidenceNote = L("Inferred from the name only. Not proof that the item is orphaned.");
    return item;
}

} // namespace pelx
