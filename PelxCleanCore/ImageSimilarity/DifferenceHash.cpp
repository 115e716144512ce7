/*
 * Turns a small grey rendering into bits by comparing neighbouring cells, and tells when the cells
 * are too alike for that.
 */
#include "ImageSimilarity/DifferenceHash.h"

#include <algorithm>

namespace pelx {

uint64_t differenceHash(const GreyBitmap& bitmap) {
    uint64_t hash = 0;
    for (int32_t r = 0; r < GreyBitmap::height; ++r)
        for (int32_t c = 0; c < GreyBitmap::width - 1; ++c) {
            const uint8_t left = bitmap.bytes[static_cast<size_t>(r * GreyBitmap::width + c)];
            const uint8_t right = bitmap.bytes[static_cast<size_t>(r * GreyBitmap::width + c + 1)];
            hash = hash << 1 | (right < left ? 1u : 0u);
        }
    return hash;
}

bool isNearlyFlat(const GreyBitmap& bitmap) {
    const auto [darkest, brightest] = std::minmax_element(bitmap.bytes.begin(), bitmap.bytes.end());
    // Strictly below: cells from 100 to 107 are nearly flat, cells from 100 to 108 are not.
    return *brightest - *darkest < nearlyFlatRange;
}

} // namespace pelx
