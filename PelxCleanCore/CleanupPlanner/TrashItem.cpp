/*
 * Derives an entry's name from its path and turns the entry into a cleanup candidate. Path and
 * measurement carry over unchanged, while category, risk and texts are the same for each entry.
 */
#include "CleanupPlanner/TrashItem.h"

#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

std::string TrashItem::name() const { return lastPathComponent(path); }

CleanupItem TrashItem::cleanupItem() const {
    CleanupItem item;
    item.path = path;
    item.category = CleanupCategory::trash;
    item.risk = Risk::review;
    item.reason = L("Item already in the Trash.");
    item.consequence = L("Deleted for good. It cannot be put back from the Trash afterwards.");
    item.measurement = measurement;
    item.regeneration = L("Not recoverable without a backup");
    return item;
}

} // namespace pelx
