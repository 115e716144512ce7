#pragma once

#include <cstdint>

#include "Platform/Images/Thumbnail.h"

namespace pelx {

/// What the image decoder read from one file: the size as displayed (width and height swapped
/// for the orientations that turn the picture by a quarter) and an upright thumbnail.
struct DecodedImage {
    int64_t width = 0;
    int64_t height = 0;
    Thumbnail thumbnail;
};

} // namespace pelx
