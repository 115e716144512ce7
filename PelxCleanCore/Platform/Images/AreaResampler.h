#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Images/Thumbnail.h"

namespace pelx {

/// Stretches a thumbnail to exactly `width` × `height` cells whatever its aspect ratio, each
/// cell the area-weighted mean of the source pixels it covers (partly covered pixels count by
/// their covered fraction). Works for shrinking and enlarging alike. Returns width × height × 3
/// floats on the 0 to 255 scale, rows top-down; empty when the thumbnail or the target is empty.
/// Pure; any thread.
[[nodiscard]] std::vector<float> resampleArea(const Thumbnail& thumbnail, int32_t width, int32_t height);

} // namespace pelx
