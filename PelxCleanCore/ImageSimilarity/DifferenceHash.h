#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Images/GreyBitmap.h"

namespace pelx {

/// The 64-bit difference hash of a 9 × 8 grey rendering: for each row from the top and each of
/// its first 8 columns, one bit that is 1 exactly when the right-hand neighbour is strictly
/// darker. Row 0 column 0 is the most significant bit, row 7 column 7 the least. A picture of one
/// colour gives 0; one that darkens from left to right in every row gives all bits set. Pure.
[[nodiscard]] uint64_t differenceHash(const GreyBitmap& bitmap);

} // namespace pelx
