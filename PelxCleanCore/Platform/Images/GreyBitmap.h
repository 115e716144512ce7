#pragma once

#include <array>
#include <cstdint>

#include "Platform/Images/Thumbnail.h"

namespace pelx {

/// A 9 × 8 grey rendering of a picture on white: 72 bytes, 9 a row, row 0 the top. The picture is
/// stretched to fill the whole grid whatever its aspect ratio, each cell the area mean of what it
/// covers, as luma (0.299 R + 0.587 G + 0.114 B) rounded to the nearest byte.
struct GreyBitmap {
    static constexpr int32_t width = 9;
    static constexpr int32_t height = 8;

    std::array<uint8_t, width * height> bytes{};

    /// The rendering of `thumbnail`; an empty thumbnail gives all white, as drawing nothing on the
    /// white background would. Pure; any thread.
    [[nodiscard]] static GreyBitmap render(const Thumbnail& thumbnail);
};

} // namespace pelx
