#include "Platform/Images/Loadable/VipsImageCodec.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include <vips/vips.h>

#include "Platform/Images/ImageDecoder.h"

namespace pelx {
namespace {

/// Owns one libvips object reference.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) : object_(object) {}
    ~Ref() {
        if (object_) g_object_unref(object_);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    [[nodiscard]] T* get() const { return object_; }
    [[nodiscard]] T** out() { return &object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

constexpr std::array allowedLoaders{"VipsForeignLoadJpeg", "VipsForeignLoadPng",   "VipsForeignLoadHeif",
                                    "VipsForeignLoadTiff", "VipsForeignLoadNsgif", "VipsForeignLoadWebp"};

/// The pixels of an 8-bit image of 1 to 4 bands (grey, grey and alpha, RGB, RGB and alpha) as
/// 3-band RGB flattened on white. Computed on this thread through one region rather than
/// libvips's sink, which would hand every tile to a worker thread and back.
std::optional<Thumbnail> readFlattened(VipsImage* image) {
    const int width = image->Xsize, height = image->Ysize, bands = image->Bands;
    Ref<VipsRegion> region(vips_region_new(image));
    VipsRect all{0, 0, width, height};
    if (!region || vips_region_prepare(region.get(), &all)) return std::nullopt;
    Thumbnail result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const bool grey = bands <= 2, alpha = bands == 2 || bands == 4;
    uint8_t* out = result.pixels.data();
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region.get(), 0, y));
        for (int x = 0; x < width; ++x, in += bands, out += 3) {
            const unsigned a = alpha ? in[bands - 1] : 255u;
            for (int c = 0; c < 3; ++c) {
                const unsigned v = in[grey ? 0 : c];
                out[c] = static_cast<uint8_t>((v * a + 255u * (255u - a) + 127u) / 255u);
            }
        }
    }
    return result;
}

/// The upright thumbnail as 8-bit sRGB with 3 bands, flattened on white. Plain 8-bit grey and
/// sRGB thumbnails, by far the most common, are converted here without further libvips
/// operations: every operation takes libvips's global locks, on which the search's threads
/// would otherwise queue.
std::optional<Thumbnail> toThumbnail(VipsImage* thumb) {
    const VipsInterpretation type = thumb->Type;
    const bool plain =
        thumb->BandFmt == VIPS_FORMAT_UCHAR && thumb->Bands >= 1 && thumb->Bands <= 4 &&
        (thumb->Bands <= 2 ? type == VIPS_INTERPRETATION_B_W
                           : type == VIPS_INTERPRETATION_sRGB || type == VIPS_INTERPRETATION_RGB);
    if (plain) return readFlattened(thumb);

    Ref<VipsImage> srgb, flat, three, bytes;
    if (vips_colourspace(thumb, srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr)) return std::nullopt;
    VipsImage* current = srgb.get();
    if (vips_image_hasalpha(current)) {
        VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
        const int failed = vips_flatten(current, flat.out(), "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (failed) return std::nullopt;
        current = flat.get();
    }
    if (current->Bands > 3) {
        if (vips_extract_band(current, three.out(), 0, "n", 3, nullptr)) return std::nullopt;
        current = three.get();
    }
    if (current->Bands != 3) return std::nullopt;
    if (vips_cast_uchar(current, bytes.out(), nullptr)) return std::nullopt;
    return readFlattened(bytes.get());
}

bool startVips() {
    if (VIPS_INIT("pelxclean")) return false;
    // A damaged or odd file is simply unreadable to the search; libvips's warnings about it
    // would only fill the terminal.
    g_log_set_handler(
        "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    vips_concurrency_set(1);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : allowedLoaders) vips_operation_block_set(loader, FALSE);
    return true;
}

} // namespace

std::optional<DecodedImage> VipsImageCodec::decode(int fd, int32_t maximumSide) {
    Ref<VipsSource> source(vips_source_new_from_descriptor(fd));
    if (!source) return std::nullopt;
    DecodedImage decoded;
    {
        // Reads the header only; the pixels are decoded by the thumbnail below.
        Ref<VipsImage> header(vips_image_new_from_source(source.get(), "", nullptr));
        if (header) {
            decoded.width = header.get()->Xsize;
            decoded.height = header.get()->Ysize;
            if (decoded.width * decoded.height > ImageDecoder::maximumPixels) return std::nullopt;
            int orientation = 0;
            if (vips_image_get_typeof(header.get(), VIPS_META_ORIENTATION) == G_TYPE_INT &&
                vips_image_get_int(header.get(), VIPS_META_ORIENTATION, &orientation) == 0 &&
                orientation >= 5)
                std::swap(decoded.width, decoded.height);
        }
    }
    Ref<VipsImage> thumb;
    if (vips_thumbnail_source(source.get(), thumb.out(), maximumSide, "size", VIPS_SIZE_DOWN, nullptr))
        return std::nullopt;
    std::optional<Thumbnail> thumbnail = toThumbnail(thumb.get());
    if (!thumbnail) return std::nullopt;
    decoded.thumbnail = std::move(*thumbnail);
    return decoded;
}

std::optional<Thumbnail> VipsImageCodec::thumbnail(const uint8_t* pixels, int32_t width, int32_t height,
                                                   int32_t bands, int32_t maximumSide) {
    const size_t bytes =
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bands);
    Ref<VipsImage> image(vips_image_new_from_memory(pixels, bytes, width, height, bands, VIPS_FORMAT_UCHAR));
    if (!image) return std::nullopt;
    image.get()->Type = VIPS_INTERPRETATION_sRGB;
    Ref<VipsImage> thumb;
    if (vips_thumbnail_image(image.get(), thumb.out(), maximumSide, "size", VIPS_SIZE_DOWN, nullptr))
        return std::nullopt;
    return toThumbnail(thumb.get());
}

void VipsImageCodec::releaseThread() {
    // libvips keeps per-thread error text; it is not reported, so it must not pile up.
    vips_error_clear();
    vips_thread_shutdown();
}

} // namespace pelx

extern "C" __attribute__((visibility("default"))) pelx::ImageCodec* pelxImageCodec() {
    static pelx::VipsImageCodec codec;
    static const bool started = pelx::startVips();
    return started ? &codec : nullptr;
}
static_assert(std::is_same_v<decltype(&pelxImageCodec), pelx::ImageCodecEntry>);
