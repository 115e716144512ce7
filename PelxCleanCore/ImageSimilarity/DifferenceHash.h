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

/// Grey range (brightest cell minus darkest) below which a 9 × 8 rendering counts as nearly
/// flat. Recompressing or resizing moves a cell by a level or so, so the bits of a hash over
/// such small steps are noise: a white page of faint text spans 3 levels, while the flattest
/// calibration photograph (a brick wall) spans 14.
inline constexpr int nearlyFlatRange = 8;

/// Whether the rendering's grey range is below `nearlyFlatRange`, so that its difference hash
/// carries no information about the picture. Pure.
[[nodiscard]] bool isNearlyFlat(const GreyBitmap& bitmap);

} // namespace pelx
