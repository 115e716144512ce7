#pragma once

#include <cstdint>
#include <vector>

namespace pelx {

/// A small upright picture: 8-bit sRGB, 3 bytes a pixel, rows top-down with no padding,
/// transparency already flattened on white. Empty (0 × 0) when no picture was made.
struct Thumbnail {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; ///< width × height × 3 bytes

    [[nodiscard]] bool isEmpty() const { return width <= 0 || height <= 0; }
};

} // namespace pelx
