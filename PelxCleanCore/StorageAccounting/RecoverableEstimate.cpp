/*
 * Keeps a lower and an upper byte bound, shows them as one size or as a range, and adds estimates
 * bound by bound.
 */
#include "StorageAccounting/RecoverableEstimate.h"

#include <algorithm>

#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

// The lower bound is capped at the upper one: 8 and 5 become 5 to 5.
RecoverableEstimate::RecoverableEstimate(int64_t minimum, int64_t maximum)
    : minimum(std::min(minimum, maximum)), maximum(maximum) {}

std::string RecoverableEstimate::text() const {
    if (isExact()) return ByteFormat::string(minimum);
    return L("%@ to %@", ByteFormat::string(minimum), ByteFormat::string(maximum));
}

// Ordered bounds stay ordered when added: 3 to 5 plus 2 to 2 gives 5 to 7.
RecoverableEstimate operator+(const RecoverableEstimate& a, const RecoverableEstimate& b) {
    return RecoverableEstimate(a.minimum + b.minimum, a.maximum + b.maximum);
}

} // namespace pelx
