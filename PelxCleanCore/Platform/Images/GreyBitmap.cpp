/*
 * Resamples the thumbnail to exactly the grid's size, then reduces each cell's three channels to
 * one luma byte.
 */
#include "Platform/Images/GreyBitmap.h"

#include <algorithm>
#include <cmath>

#include "Platform/Images/AreaResampler.h"

namespace pelx {

GreyBitmap GreyBitmap::render(const Thumbnail& thumbnail) {
    GreyBitmap bitmap;
    // White is set first, so the early return below already has its answer.
    bitmap.bytes.fill(255);
    const std::vector<float> cells = resampleArea(thumbnail, width, height);
    if (cells.empty()) return bitmap;
    for (size_t i = 0; i < bitmap.bytes.size(); ++i) {
        const float luma = 0.299f * cells[i * 3] + 0.587f * cells[i * 3 + 1] + 0.114f * cells[i * 3 + 2];
        bitmap.bytes[i] = static_cast<uint8_t>(std::clamp(std::lround(luma), 0L, 255L));
    }
    return bitmap;
}

} // namespace pelx
