#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Images/DecodedImage.h"

namespace pelx {

/// Reads image files into a displayed size and a small upright thumbnail, through libvips.
///
/// libvips is started once per process (`start`), with its operation cache off (nothing decoded
/// is kept between calls), its own threading at 1 (callers parallelise across images) and only
/// the JPEG, PNG, HEIF, TIFF, GIF and WebP loaders allowed; every other libvips loader is
/// blocked, and bitmaps (BMP) go through our own `BmpReader`. Files are opened without following
/// a final symbolic link and without blocking, read only when they are regular files, and handed
/// to libvips by descriptor, so a file swapped for a pipe or a device is refused at once.
class ImageDecoder {
public:
    /// The longer side of a thumbnail at most; smaller pictures are never enlarged.
    static constexpr int32_t thumbnailSide = 448;
    /// Pictures whose header claims more pixels than this are refused before any is decoded: a
    /// few kilobytes of file can claim billions, which a loader would spend minutes and
    /// gigabytes on (an interlaced picture is held whole).
    static constexpr int64_t maximumPixels = int64_t{1} << 27;

    /// Starts libvips with the settings above. Idempotent and thread-safe; call it before
    /// starting threads that decode, since libvips's own start-up is best done on one thread.
    static void start();

    /// The displayed size and the thumbnail (longer side at most `maximumSide`, orientation
    /// applied, transparency flattened on white) of the first picture in the file at `path`.
    /// Nothing when the file cannot be opened, is not a regular file, or holds no picture that
    /// an allowed loader reads, or claims more than `maximumPixels`. The displayed size is 0 × 0 when only
    /// the size could not be read. Starts libvips when needed. Any thread, any number at once.
    [[nodiscard]] static std::optional<DecodedImage> decode(const std::string& path,
                                                            int32_t maximumSide = thumbnailSide);
};

} // namespace pelx
