/*
 * Adds up one measurement field over the items at each call, so totals follow changes to items.
 */
#include "CleanupPlanner/TrashLocation.h"

namespace pelx {

int64_t TrashLocation::logical() const { return totalOf(items, &Measurement::logical); }

int64_t TrashLocation::allocated() const { return totalOf(items, &Measurement::allocated); }

int64_t TrashLocation::fileCount() const { return totalOf(items, &Measurement::files); }

} // namespace pelx
