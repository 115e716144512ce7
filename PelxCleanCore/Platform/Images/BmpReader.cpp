/*
 * Decodes an uncompressed bitmap held in memory. `read` takes the layout from the header, settles
 * the channel masks or the palette, checks that all rows lie inside the data, and converts every
 * pixel to RGBA. Only then is it known whether alpha carries anything, which decides between
 * returning four bands and copying out three.
 */
#include "Platform/Images/BmpReader.h"

#include <bit>

namespace pelx {
namespace {

constexpr size_t fileHeaderSize = 14;

// Assembles little-endian bytes singly, so alignment and host byte order do not matter. There is
// no bounds check: the caller must have made sure that `at + 3` is inside `d`.
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 | uint32_t{d[at + 3]} << 24;
}
uint16_t u16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }

/// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    // Mask 0x03E0 gives shift 5 and maximum 31, so a field of 16 becomes (16 * 255 + 15) / 31 =
    // 132 and 31 becomes 255. A zero mask returns early: its shift would be 32, which is undefined
    // for a 32-bit value.
    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        maximum = m >> shift;
    }
    [[nodiscard]] uint8_t operator()(uint32_t value) const {
        if (maximum == 0) return 0;
        // 64-bit: a mask of more than 24 bits would overflow the product.
        return static_cast<uint8_t>((uint64_t{(value & mask) >> shift} * 255 + maximum / 2) / maximum);
    }
};

enum : uint32_t { rgb = 0, bitFields = 3, alphaBitFields = 6 };

} // namespace

bool BmpReader::looksLikeBmp(std::span<const uint8_t> head) {
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

std::optional<BmpReader::Picture> BmpReader::read(std::span<const uint8_t> file) {
    // These 26 bytes cover the header size field and every field of the 12-byte header, so that
    // branch needs no check of its own.
    if (!looksLikeBmp(file) || file.size() < fileHeaderSize + 12) return std::nullopt;
    const uint32_t pixelOffset = u32(file, 10);
    const uint32_t headerSize = u32(file, fileHeaderSize);
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = rgb, coloursUsed = 0;
    size_t paletteEntrySize = 4;
    if (headerSize == 12) {
        width = u16(file, 18);
        height = static_cast<int16_t>(u16(file, 20));
        bitCount = u16(file, 24);
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124 && file.size() >= fileHeaderSize + headerSize) {
        width = static_cast<int32_t>(u32(file, 18));
        height = static_cast<int32_t>(u32(file, 22));
        bitCount = u16(file, 28);
        compression = u32(file, 30);
        coloursUsed = u32(file, 46);
    } else {
        return std::nullopt;
    }
    // A negative height means the top row is stored first. In 64 bits, negating the lowest 32-bit
    // value and multiplying the two sides cannot overflow.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width * height > maximumPixels) return std::nullopt;

    // Masks: in the header from V2 on, else right after a 40-byte header when bit fields are used.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t afterHeader = fileHeaderSize + headerSize;
    if (compression == bitFields || compression == alphaBitFields) {
        if (bitCount != 16 && bitCount != 32) return std::nullopt;
        // A bit-field header shorter than 56 bytes supplies no alpha mask, so `masks[3]` stays 0
        // and the picture is opaque.
        const size_t count = compression == alphaBitFields || headerSize >= 56 ? 4 : 3;
        const size_t maskStart = fileHeaderSize + 40;
        if (file.size() < maskStart + count * 4) return std::nullopt;
        for (size_t m = 0; m < count; ++m) masks[m] = u32(file, maskStart + m * 4);
        if (headerSize == 40) afterHeader += count * 4;
    } else if (compression == rgb) {
        if (bitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else if (bitCount == 32) {
            masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
        }
    } else {
        return std::nullopt;
    }

    std::vector<uint8_t> palette; // 3 bytes (R, G, B) an entry
    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        const uint32_t full = 1u << bitCount;
        // A count of 0 stands for a full palette, and an oversized count is cut to what `bitCount`
        // bits can address.
        const uint32_t entries = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        if (file.size() < afterHeader + size_t{entries} * paletteEntrySize) return std::nullopt;
        // Sized for every index a pixel can hold, not just the entries present, so an index beyond
        // them reads black instead of running off the end.
        palette.resize(size_t{full} * 3, 0);
        for (uint32_t e = 0; e < entries; ++e) {
            const size_t at = afterHeader + e * paletteEntrySize;
            // The file stores each entry as blue, green, red.
            palette[e * 3] = file[at + 2], palette[e * 3 + 1] = file[at + 1], palette[e * 3 + 2] = file[at];
        }
    } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return std::nullopt;
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take (120 +
    // 31) / 32 * 4 = 16.
    const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    // The offset is compared first so the subtraction cannot wrap, and dividing by the stride
    // avoids a product that might overflow. The pixel loop relies on this check alone.
    if (pixelOffset > file.size() || (file.size() - pixelOffset) / stride < static_cast<size_t>(height))
        return std::nullopt;

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    std::vector<uint8_t> rgba(w * h * 4);
    bool anyAlpha = false;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = file.data() + pixelOffset + (topDown ? y : h - 1 - y) * stride;
        uint8_t* out = rgba.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x, out += 4) {
            if (!palette.empty()) {
                const size_t bit = x * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half.
                const uint32_t index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                out[0] = palette[index * 3], out[1] = palette[index * 3 + 1], out[2] = palette[index * 3 + 2];
                out[3] = 255;
            } else if (bitCount == 24) {
                out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3], out[3] = 255;
            } else {
                const uint32_t v = bitCount == 16 ? u16({row, stride}, x * 2) : u32({row, stride}, x * 4);
                out[0] = red(v), out[1] = green(v), out[2] = blue(v);
                out[3] = alpha.mask != 0 ? alpha(v) : 255;
                // One pixel with non-zero alpha is enough to make the whole channel count.
                anyAlpha = anyAlpha || (alpha.mask != 0 && out[3] != 0);
            }
        }
    }

    Picture picture;
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.bands = anyAlpha ? 4 : 3;
    if (anyAlpha) {
        picture.pixels = std::move(rgba);
        return picture;
    }
    // With no alpha in use the fourth byte is dropped, so a file whose alpha is 0 throughout keeps
    // its colours.
    picture.pixels.resize(w * h * 3);
    for (size_t i = 0; i < w * h; ++i)
        for (size_t c = 0; c < 3; ++c) picture.pixels[i * 3 + c] = rgba[i * 4 + c];
    return picture;
}

} // namespace pelx
