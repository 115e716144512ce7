#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Images/DecodedImage.h"

namespace pelx {

/// The picture work libvips does for `ImageDecoder`. libvips and the hundred or so libraries it
/// needs live in a module of their own (`ImageCodecModule`), opened when the first picture is
/// decoded, so that starting the program does not pay for loading them.
///
/// The module and the core are built together, so this C++ interface is their whole contract.
/// The codec lives as long as the process. Every member: any thread, any number at once.
class ImageCodec {
public:
    /// The displayed size and the thumbnail of the first picture in the open regular file `fd`
    /// (left open), read by an allowed loader, as `ImageDecoder::decode` describes it.
    [[nodiscard]] virtual std::optional<DecodedImage> decode(int fd, int32_t maximumSide) = 0;
    /// The thumbnail of 8-bit sRGB pixels (rows top-down, `bands` 3, or 4 with alpha), its longer
    /// side at most `maximumSide`, transparency flattened on white.
    [[nodiscard]] virtual std::optional<Thumbnail>
    thumbnail(const uint8_t* pixels, int32_t width, int32_t height, int32_t bands, int32_t maximumSide) = 0;
    /// Drops what libvips keeps for the calling thread (error text, buffers); called after each
    /// picture, as the decoding threads belong to callers.
    virtual void releaseThread() = 0;

protected:
    ~ImageCodec() = default;
};

/// The module's one exported function, found by this name: its codec with libvips started, or
/// null when libvips could not start.
using ImageCodecEntry = ImageCodec* (*)();
inline constexpr const char* imageCodecEntryName = "pelxImageCodec";

} // namespace pelx
