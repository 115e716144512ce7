#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelx {

/// Reads Windows bitmaps (BMP) ourselves, so the image decoder needs no general-purpose loader
/// for them. Understands the core, info and V2 to V5 headers; 1, 4 and 8-bit palettes; 16, 24
/// and 32-bit pixels, plain or with bit-field masks; bottom-up and top-down rows. Compressed
/// (RLE, embedded JPEG/PNG) bitmaps are refused. Every offset is checked against the data, so a
/// malformed file is refused, never read past. Pure; any thread.
class BmpReader {
public:
    /// A decoded bitmap: 8-bit sRGB, rows top-down, 3 bytes a pixel, or 4 when the file has an
    /// alpha mask and some pixel is not fully transparent (files that leave alpha 0 everywhere
    /// mean opaque).
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        int32_t bands = 3;
        std::vector<uint8_t> pixels;
    };

    /// Pictures above this many pixels are refused (a 16-bit size field can claim gigapixels).
    static constexpr int64_t maximumPixels = int64_t{1} << 27;

    /// True when `head` starts like a bitmap file ("BM").
    [[nodiscard]] static bool looksLikeBmp(std::span<const uint8_t> head);
    /// The picture in `file` (the whole file's bytes), or nothing when it is not a bitmap this
    /// reader understands.
    [[nodiscard]] static std::optional<Picture> read(std::span<const uint8_t> file);
};

} // namespace pelx
