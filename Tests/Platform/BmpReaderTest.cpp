/*
 * Builds tiny BMP files in memory and checks that BmpReader::read turns them into the same
 * top-down RGB pixels whatever their depth, row order or colour layout. Bitmap::bytes() lays out
 * headers, masks, palette and rows from a short description, and the parameterised test compares
 * each result with one shared pixel list. Separate tests cover the alpha band and files that have
 * to be refused, which are made by patching single header fields of a good file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/BmpReader.h"

namespace pelx {
namespace {

// Stores the low 16 bits little-endian, as BMP headers need. The vector must already reach past at
// + 1, since nothing is appended.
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

    // Needs at least one row, and rows of equal length, because the stride comes from the first.
    // Width and height are written as 2 whatever the rows hold.
    [[nodiscard]] std::vector<uint8_t> bytes() const {
        // BMP rows are padded to a multiple of four bytes: the 6 bytes of a 24-bit row take 8.
        const size_t stride = (rows[0].size() + 3) / 4 * 4;
        const size_t pixelOffset = 14 + 40 + masks.size() * 4 + palette.size();
        // Zero filling supplies the row padding and the header fields that are not set below. A
        // 24-bit picture takes 54 + 2 * 8 = 70 bytes.
        std::vector<uint8_t> d(pixelOffset + stride * rows.size(), 0);
        d[0] = 'B', d[1] = 'M';
        put32(d, 2, uint32_t(d.size()));
        put32(d, 10, uint32_t(pixelOffset));
        put32(d, 14, 40);
        put32(d, 18, 2);
        // A negative height marks a file whose first stored row is the top one.
        put32(d, 22, topDown ? uint32_t(-2) : 2u);
        put16(d, 26, 1);
        put16(d, 28, bitCount);
        put32(d, 30, compression);
        put32(d, 46, uint32_t(palette.size() / 4));
        for (size_t m = 0; m < masks.size(); ++m) put32(d, 54 + m * 4, masks[m]);
        std::copy(palette.begin(), palette.end(), d.begin() + 54 + masks.size() * 4);
        for (size_t r = 0; r < rows.size(); ++r) {
            // Bottom-up files store the last row first, so with two rows, row 0 goes to file row
            // 1.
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

// Indices 0 to 3 are red, green, blue and white, so the 4-bit row 0x01 gives red then green, high
// nibble first.
const std::vector<uint8_t> palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};

// Each row describes the same four colours. In BitFields565 the bytes 0x00, 0xF8 form 0xF800,
// which fills the red mask and must scale to 255. The last argument turns the case name into the
// test's suffix, so names must be unique and made of letters and digits.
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
    // With four bands, index 3 is the alpha of the top-left pixel and index 11 that of the
    // bottom-left one, whose zero must survive because other pixels do use alpha.
    EXPECT_EQ(picture->pixels[3], 128);
    EXPECT_EQ(picture->pixels[11], 0);

    // The alpha mask is still declared but every alpha byte is zero. Taken literally the picture
    // would be invisible, so the reader is expected to drop the band.
    Bitmap opaque = b;
    opaque.rows = {{0, 0, 255, 0, 0, 255, 0, 0}, {255, 0, 0, 0, 255, 255, 255, 0}};
    const auto flat = BmpReader::read(opaque.bytes());
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bands, 3);
    EXPECT_EQ(flat->pixels, expectedRgb);
}

TEST(BmpReader, RefusesMalformedAndUnsupportedFiles) {
    // Each variant starts from this valid file and changes one thing, so a refusal can be traced
    // to that change.
    const Bitmap good{24, 0, false, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}};
    std::vector<uint8_t> truncated = good.bytes();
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

} // namespace
} // namespace pelx
