#pragma once

#include "Platform/Images/ImageCodec.h"

namespace pelx {

/// The image codec on libvips, built into the loadable module (never into the core).
///
/// libvips is started once, when the module's entry is first called: its operation cache off
/// (nothing decoded is kept between calls), its own threading at 1 (callers parallelise across
/// images) and only the JPEG, PNG, HEIF, TIFF, GIF and WebP loaders allowed; every other
/// libvips loader is blocked. Any thread, any number at once.
class VipsImageCodec final : public ImageCodec {
public:
    [[nodiscard]] std::optional<DecodedImage> decode(int fd, int32_t maximumSide) override;
    [[nodiscard]] std::optional<Thumbnail> thumbnail(const uint8_t* pixels, int32_t width, int32_t height,
                                                     int32_t bands, int32_t maximumSide) override;
    void releaseThread() override;
};

} // namespace pelx
