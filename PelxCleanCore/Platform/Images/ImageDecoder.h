#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Images/DecodedImage.h"
#include "Platform/Images/ImageCodecModule.h"

namespace pelx {

/// Reads image files into a displayed size and a small upright thumbnail, through libvips.
///
/// libvips lives in a module loaded at the first picture (`ImageCodecModule`, whose codec says
/// how libvips is set up: no operation cache, its own threading at 1, only the JPEG, PNG, HEIF,
/// TIFF, GIF and WebP loaders allowed); bitmaps (BMP) are read by our own `BmpReader`. Files are
/// opened without following a final symbolic link and without blocking, read only when they are
/// regular files, and handed to libvips by descriptor, so a file swapped for a pipe or a device
/// is refused at once.
class ImageDecoder {
public:
    /// The longer side of a thumbnail at most; smaller pictures are never enlarged.
    static constexpr int32_t thumbnailSide = 448;
    /// Pictures whose header claims more pixels than this are refused before any is decoded: a
    /// few kilobytes of file can claim billions, which a loader would spend minutes and
    /// gigabytes on (an interlaced picture is held whole).
    static constexpr int64_t maximumPixels = int64_t{1} << 27;

    /// Loads the codec module and starts libvips (`ImageCodecModule::shared`). Idempotent and
    /// thread-safe; `decode` does it when needed, so calling it first only moves that cost.
    static void start();

    /// The displayed size and the thumbnail (longer side at most `maximumSide`, orientation
    /// applied, transparency flattened on white) of the first picture in the file at `path`.
    /// Nothing when the file cannot be opened, is not a regular file, or holds no picture that
    /// an allowed loader reads, or claims more than `maximumPixels`, and for every picture when
    /// the codec module could not be loaded (`ImageCodecModule::error` says why). The displayed
    /// size is 0 × 0 when only the size could not be read. Starts libvips when needed. Any
    /// thread, any number at once.
    [[nodiscard]] static std::optional<DecodedImage> decode(const std::string& path,
                                                            int32_t maximumSide = thumbnailSide);
    /// The same with the codec of `module`.
    [[nodiscard]] static std::optional<DecodedImage>
    decode(const ImageCodecModule& module, const std::string& path, int32_t maximumSide = thumbnailSide);
};

} // namespace pelx
