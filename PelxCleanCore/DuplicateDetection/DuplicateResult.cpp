/*
 * Totals the redundant bytes group by group, so a cancelled search gives 0.
 */
#include "DuplicateDetection/DuplicateResult.h"

namespace pelx {

int64_t DuplicateResult::redundantLogical() const {
    int64_t total = 0;
    for (const DuplicateGroup& group : groups) total += group.redundantLogical();
    return total;
}

} // namespace pelx
