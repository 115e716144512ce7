/*
 * Checks BmpReader::read on bitmaps built in memory, without any file. Bitmap::bytes lays out
 * headers, masks, palette and rows; the tests read the result as it is or first overwrite header
 * fields at fixed offsets with put16 and put32. The same colours must give the same pixels at the
 * depths tested, and malformed data must give nothing. Randomly damaged data may do either, as
 * long as an accepted picture fits together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "Platform/Images/BmpReader.h"

namespace pelx {
namespace {

// Low byte first, as the bitmap format wants. The bytes must already exist in d, since nothing
// grows here.
void put16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    d[at] = uint8_t(v), d[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
}

/// A 2 × 2 bitmap with an info header: top-left red, top-right green, bottom-left blue, bottom-right
/// white, written in the given depth.
struct Bitmap {
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    bool topDown = false;
    std::vector<uint32_t> masks;            ///< written after the 40-byte header (bit fields)
    std::vector<uint8_t> palette;           ///< B, G, R, 0 per entry
    std::vector<std::vector<uint8_t>> rows; ///< row bytes top first, unpadded

    // Expects at least one row and rows of equal length, as the first one sets the stride for all.
    // Width and height are written as 2 × 2 whatever rows holds, so a test with another size must
    // overwrite offsets 18 and 22 itself.
    [[nodiscard]] std::vector<uint8_t> bytes() const {
        // Rounds up to a multiple of four: 6 bytes become 8, and 8 stay 8. The buffer starts as
        // zeros, so the padding needs no writing.
        const size_t stride = (rows[0].size() + 3) / 4 * 4;
        // 14 bytes of file header, 40 of info header, then masks and palette. With neither of
        // these the pixels start at 54, and two 24-bit rows of 6 bytes give 54 + 16 = 70 bytes.
        const size_t pixelOffset = 14 + 40 + masks.size() * 4 + palette.size();
        std::vector<uint8_t> d(pixelOffset + stride * rows.size(), 0);
        d[0] = 'B', d[1] = 'M';
        put32(d, 2, uint32_t(d.size()));
        put32(d, 10, uint32_t(pixelOffset));
        put32(d, 14, 40);
        put32(d, 18, 2);
        put32(d, 22, topDown ? uint32_t(-2) : 2u);
        put16(d, 26, 1);
        put16(d, 28, bitCount);
        put32(d, 30, compression);
        put32(d, 46, uint32_t(palette.size() / 4));
        for (size_t m = 0; m < masks.size(); ++m) put32(d, 54 + m * 4, masks[m]);
        std::copy(palette.begin(), palette.end(), d.begin() + 54 + masks.size() * 4);
        for (size_t r = 0; r < rows.size(); ++r) {
            // Bottom-up files store the last row first: of two rows, row 0 goes to place 1 and row
            // 1 to place 0.
            const size_t fileRow = topDown ? r : rows.size() - 1 - r;
            std::copy(rows[r].begin(), rows[r].end(), d.begin() + pixelOffset + fileRow * stride);
        }
        return d;
    }
};

const std::vector<uint8_t> expectedRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

struct BmpCase {
    const char* name;
    Bitmap bitmap;
};

class BmpReaderTest : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpReaderTest, ReadsEveryDepthTheSameWay) {
    const auto picture = BmpReader::read(GetParam().bitmap.bytes());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->bands, 3);
    EXPECT_EQ(picture->pixels, expectedRgb);
}

const std::vector<uint8_t> palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};

// In the 5-5-5 case red is 0x7C00, written low byte first as 0x00, 0x7C. At 4 bits the high half
// of a byte is the left pixel, so 0x01 means palette entries 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpReaderTest,
    ::testing::Values(
        BmpCase{"Rgb24", {24, 0, false, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}}},
        BmpCase{"Rgb24TopDown", {24, 0, true, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}}},
        BmpCase{"Rgb32",
                {32, 0, false, {}, {}, {{0, 0, 255, 0, 0, 255, 0, 0}, {255, 0, 0, 0, 255, 255, 255, 0}}}},
        BmpCase{"Rgb555", {16, 0, false, {}, {}, {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0xFF, 0x7F}}}},
        BmpCase{"BitFields565",
                {16,
                 3,
                 false,
                 {0xF800, 0x07E0, 0x001F},
                 {},
                 {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0xFF, 0xFF}}}},
        BmpCase{"Palette8", {8, 0, false, {}, palette, {{0, 1}, {2, 3}}}},
        BmpCase{"Palette4", {4, 0, false, {}, palette, {{0x01}, {0x23}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReader, KeepsAlphaOnlyWhenSomePixelUsesIt) {
    Bitmap b{32,    3,
             false, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
             {},    {{0, 0, 255, 128, 0, 255, 0, 255}, {255, 0, 0, 0, 255, 255, 255, 255}}};
    // A 40-byte header with alpha bit fields: compression 6 carries four masks.
    b.compression = 6;
    const auto picture = BmpReader::read(b.bytes());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bands, 4);
    // With four bytes per pixel, index 3 is the alpha of the first pixel and 2 × 4 + 3 = 11 that
    // of the third.
    EXPECT_EQ(picture->pixels[3], 128);
    EXPECT_EQ(picture->pixels[11], 0);

    Bitmap opaque = b;
    // Now the alpha bytes are all 0. That counts as alpha not in use, so the picture comes back
    // with three bands and not as fully transparent.
    opaque.rows = {{0, 0, 255, 0, 0, 255, 0, 0}, {255, 0, 0, 0, 255, 255, 255, 0}};
    const auto flat = BmpReader::read(opaque.bytes());
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bands, 3);
    EXPECT_EQ(flat->pixels, expectedRgb);
}

TEST(BmpReader, RefusesMalformedAndUnsupportedFiles) {
    const Bitmap good{24, 0, false, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}};
    std::vector<uint8_t> truncated = good.bytes();
    // The missing byte is only padding at the end of the last stored row, and the file is refused
    // all the same.
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> compressed = good.bytes();
    put32(compressed, 30, 1); // RLE8
    std::vector<uint8_t> huge = good.bytes();
    put32(huge, 18, 0x7FFFFFFF);
    std::vector<uint8_t> zeroWide = good.bytes();
    put32(zeroWide, 18, 0);
    std::vector<uint8_t> offsetPastEnd = good.bytes();
    put32(offsetPastEnd, 10, 0xFFFFFFF0);
    std::vector<uint8_t> oddDepth = good.bytes();
    put16(oddDepth, 28, 7);
    std::vector<uint8_t> strangeHeader = good.bytes();
    put32(strangeHeader, 14, 20);
    const std::vector<uint8_t> notBmp = {'P', 'N', 'G', 0, 0, 0};
    for (const auto& bytes : {truncated, compressed, huge, zeroWide, offsetPastEnd, oddDepth, strangeHeader,
                              notBmp, std::vector<uint8_t>{}})
        EXPECT_FALSE(BmpReader::read(bytes));
}

/// Every field a hostile header can set, each written over a good 2 × 2 bitmap of the given depth.
TEST(BmpReader, RefusesHostileHeadersWithoutReadingPastTheData) {
    struct Edit {
        const char* name;
        uint16_t bitCount;
        size_t at;
        int width; ///< 2 or 4 bytes
        uint32_t value;
    };
    // 0x80000000 is the smallest signed 32-bit number and has no positive counterpart in 32 bits.
    // A width of 1 << 26 at 1 bit per pixel needs rows of 8388608 bytes from a file of 86. Offset
    // 70 equals the size of the 24-bit file, which leaves no byte for pixels.
    const Edit edits[] = {
        {"negative width", 24, 18, 4, uint32_t(-2)},
        {"most negative height", 24, 22, 4, 0x80000000u},
        {"zero height", 24, 22, 4, 0},
        {"huge width", 24, 18, 4, 0x7FFFFFFF},
        {"huge height", 24, 22, 4, 0x7FFFFFFF},
        {"width at the pixel limit, one row missing", 1, 18, 4, uint32_t(1) << 26},
        {"height at the pixel limit, rows missing", 8, 22, 4, uint32_t(1) << 26},
        {"huge top-down height", 32, 22, 4, uint32_t(-(1 << 26))},
        {"depth 0", 24, 28, 2, 0},
        {"depth 2", 8, 28, 2, 2},
        {"depth 64", 32, 28, 2, 64},
        {"depth 1 with palette past the end", 1, 10, 4, 0xFFFFFFFF},
        {"8-bit palette larger than the file", 8, 46, 4, 0xFFFFFFFF},
        {"RLE8", 8, 30, 4, 1},
        {"RLE4", 4, 30, 4, 2},
        {"embedded JPEG", 24, 30, 4, 4},
        {"embedded PNG", 24, 30, 4, 5},
        {"bit fields on 24-bit", 24, 30, 4, 3},
        {"bit fields on 8-bit", 8, 30, 4, 3},
        {"header size past the end", 24, 14, 4, 124},
        {"header size 0xFFFFFFFF", 24, 14, 4, 0xFFFFFFFF},
        {"header size 39", 24, 14, 4, 39},
        {"pixel offset at the end", 24, 10, 4, 70},
        {"pixel offset wrapping", 24, 10, 4, 0xFFFFFFFF},
    };
    const std::vector<uint8_t> onePixelRow8 = {0, 1};
    for (const Edit& e : edits) {
        // Rows of 8 bytes hold two pixels even at 32 bits, so the file is complete before the edit
        // and a refusal comes from the edit alone.
        Bitmap b{e.bitCount, 0, false, {}, {}, {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}};
        if (e.bitCount <= 8) b.palette = palette;
        std::vector<uint8_t> bytes = b.bytes();
        // The depth at 28 has two bytes and the compression follows at 30, so a four-byte write
        // would change both.
        if (e.width == 2)
            put16(bytes, e.at, e.value);
        else
            put32(bytes, e.at, e.value);
        EXPECT_FALSE(BmpReader::read(bytes)) << e.name;
    }
}

TEST(BmpReader, ScalesWideBitFieldMasksWithoutOverflow) {
    // A 32-bit mask: 0xFFFFFFFF is full intensity, half of it is half.
    Bitmap b{32, 3, false, {0xFFFFFFFF, 0xFFFF0000, 0x0000FFFF}, {}, {{0, 0, 0, 0, 255, 255, 255, 255}}};
    // For red, 0x80000000 gives 2147483648 × 255 / 4294967295 = 127.5, rounded to 128; the product
    // needs more than 32 bits. Green has 0x8000 of 0xFFFF, also 128, and blue has none of its bits
    // set.
    b.rows.push_back({0, 0, 0, 0x80, 0, 0, 0, 0});
    const auto picture = BmpReader::read(b.bytes());
    ASSERT_TRUE(picture);
    const std::vector<uint8_t> expected = {0, 0, 0, 255, 255, 255, 128, 128, 0, 0, 0, 0};
    EXPECT_EQ(picture->pixels, expected);
}

TEST(BmpReader, TinyAndSingleLinePicturesAreRead) {
    for (const auto& [w, h] : {std::pair{1u, 1u}, std::pair{1u, 300u}, std::pair{300u, 1u}}) {
        Bitmap b{24, 0, false, {}, {}, {}};
        // Pixel bytes are 200 and padding is 0, so padding read as a pixel would show. A width of
        // 1 gives 3 bytes in a stride of 4; a width of 300 gives 900, which needs no padding.
        b.rows.assign(h, std::vector<uint8_t>(size_t{w} * 3, 200));
        std::vector<uint8_t> bytes = b.bytes();
        put32(bytes, 18, w);
        put32(bytes, 22, h);
        const auto picture = BmpReader::read(bytes);
        ASSERT_TRUE(picture) << w << "x" << h;
        EXPECT_EQ(picture->pixels, std::vector<uint8_t>(size_t{w} * h * 3, 200));
    }
}

/// Bitmaps with random bytes overwritten, fields set to extremes, or cut short: whatever comes
/// back must be self-consistent, and (under the address sanitiser) nothing is read out of bounds.
TEST(BmpReader, RandomCorruptionNeverReadsOutOfBounds) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint16_t depth : {1, 4, 8, 16, 24, 32}) {
        Bitmap b{depth, 0,  false,
                 {},    {}, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {1, 2, 3, 4, 5, 6, 7, 8}}};
        if (depth <= 8) b.palette = palette;
        seeds.push_back(b.bytes());
        b.topDown = true;
        seeds.push_back(b.bytes());
    }
    seeds.push_back(Bitmap{16, 3, false, {0xF800, 0x07E0, 0x001F}, {}, {{1, 2, 3, 4}, {5, 6, 7, 8}}}.bytes());
    seeds.push_back(Bitmap{32,
                           6,
                           false,
                           {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                           {},
                           {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}}}
                        .bytes());
    // Four bytes are written at each offset, so 26 sets the planes and the depth together. The
    // shortest seed has 70 bytes and the last write ends at 66, inside it.
    const size_t fields[] = {2, 10, 14, 18, 22, 26, 28, 30, 46, 54, 58, 62};
    const uint32_t extremes[] = {0, 1, 2, 12, 40, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFF, 1u << 26, 0xFFFF};
    // The fixed start value repeats the same sequence on each run of a build, so the round number
    // in a failure message is enough to find the input again.
    std::mt19937 random(20261216);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = seeds[random() % std::size(seeds)];
        switch (random() % 3) {
        case 0:
            for (unsigned n = 1 + random() % 4; n > 0; --n)
                bytes[random() % bytes.size()] = uint8_t(random());
            break;
        case 1:
            put32(bytes, fields[random() % std::size(fields)], extremes[random() % std::size(extremes)]);
            break;
        default:
            bytes.resize(random() % bytes.size());
        }
        const auto picture = BmpReader::read(bytes);
        // Refusing is a right answer for damaged data; the checks below concern only what was
        // accepted.
        if (!picture) continue;
        ASSERT_GT(picture->width, 0) << round;
        ASSERT_GT(picture->height, 0) << round;
        // Widened before multiplying, so that the product of two large sizes cannot overflow 32
        // bits.
        ASSERT_LE(int64_t{picture->width} * picture->height, BmpReader::maximumPixels) << round;
        ASSERT_EQ(picture->pixels.size(),
                  size_t(picture->width) * size_t(picture->height) * size_t(picture->bands))
            << round;
    }
}

} // namespace
} // namespace pelx
