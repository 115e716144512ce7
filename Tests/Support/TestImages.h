#pragma once

// Pictures made at test time with libvips, so no image file is kept in the repository.
// Header-only: only test programs that link libvips include it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <vips/vips.h>

#include "Platform/Images/ImageDecoder.h"

namespace pelx::test {

/// An 8-bit picture in memory, rows top-down, `bands` bytes a pixel (1 grey, 3 RGB, 4 RGBA).
struct TestImage {
    int width = 0;
    int height = 0;
    int bands = 3;
    std::vector<uint8_t> pixels;
};

/// A picture whose pixel (x, y) is filled by `fill(x, y, pixel)`.
inline TestImage makeImage(int width, int height, int bands,
                           const std::function<void(int, int, uint8_t*)>& fill) {
    TestImage image{width, height, bands, std::vector<uint8_t>(size_t(width) * height * bands)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) fill(x, y, &image.pixels[(size_t(y) * width + x) * bands]);
    return image;
}

/// Writes `image` to `path`, the format chosen by the extension; `options` are libvips save
/// options such as "[Q=40]". A non-zero `orientation` is stored in the file's metadata (EXIF for
/// JPEG). Returns false when libvips could not write it.
inline bool saveImage(const TestImage& image, const std::string& path, const std::string& options = {},
                      int orientation = 0) {
    ImageDecoder::start();
    VipsImage* in = vips_image_new_from_memory_copy(image.pixels.data(), image.pixels.size(), image.width,
                                                    image.height, image.bands, VIPS_FORMAT_UCHAR);
    if (!in) return false;
    in->Type = image.bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    if (orientation != 0) vips_image_set_int(in, VIPS_META_ORIENTATION, orientation);
    const int failed = vips_image_write_to_file(in, (path + options).c_str(), nullptr);
    g_object_unref(in);
    vips_error_clear();
    return failed == 0;
}

/// Turns `image` a quarter clockwise (`quarters` 1), half (2) or three quarters (3).
inline TestImage rotated(const TestImage& image, int quarters) {
    TestImage out = image;
    for (int q = 0; q < quarters; ++q) {
        const TestImage in = out;
        out = makeImage(in.height, in.width, in.bands, [&](int x, int y, uint8_t* px) {
            // Clockwise: the new (x, y) shows the old (y, height - 1 - x).
            const uint8_t* src = &in.pixels[(size_t(in.height - 1 - x) * in.width + y) * in.bands];
            for (int b = 0; b < in.bands; ++b) px[b] = src[b];
        });
    }
    return out;
}

} // namespace pelx::test
