#include "CleanupPlanner/TrashLocation.h"

namespace pelx {

int64_t TrashLocation::logical() const {
    int64_t total = 0;
    for (const TrashItem& item : items) total += item.measurement.logical;
    return total;
}

int64_t TrashLocation::allocated() const {
    int64_t total = 0;
    for (const TrashItem& item : items) total += item.measurement.allocated;
    return total;
}

int64_t TrashLocation::fileCount() const {
    int64_t total = 0;
    for (const TrashItem& item : items) total += item.measurement.files;
    return total;
}

} // namespace pelx
