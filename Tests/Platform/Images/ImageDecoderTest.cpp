/*
 * Runs ImageDecoder::decode on files written into a temporary directory and checks the picture
 * size it reports, the thumbnail pixels and the refusals. Ordinary pictures come from the shared
 * test image helpers, while a small bitmap and PNGs with false size claims are built byte by byte.
 * Further tests watch the whole process, comparing its peak memory and its open descriptors before
 * and after decoding. Those two measurements depend on what ran before the baseline was taken, so
 * the order of the steps in them matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "Platform/Images/ImageDecoder.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"
#include "Support/TestImages.h"
#include "Support/VipsTsanSuppressions.h"

namespace pelx {
namespace {

using test::makeImage;
using test::saveImage;
using test::TestImage;

/// A picture with a red top-left quarter on blue, so orientation mistakes show.
TestImage marked(int width, int height) {
    // For 200 × 100 the red mark covers x 0 to 99 and y 0 to 49; the other three quarters are
    // blue. A mirrored or turned result therefore moves red away from the top-left corner.
    return makeImage(width, height, 3, [&](int x, int y, uint8_t* px) {
        const bool mark = x < width / 2 && y < height / 2;
        px[0] = mark ? 255 : 0, px[1] = 0, px[2] = mark ? 0 : 255;
    });
}

/// The thumbnail pixel at (x, y).
const uint8_t* pixel(const Thumbnail& t, int x, int y) { return &t.pixels[(size_t(y) * t.width + x) * 3]; }

class ImageDecoderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test gets its own directory
    // object and can reuse names such as good.png.
    test::TempDir dir;
};

TEST_F(ImageDecoderTest, FormatsDecodeToTheSameUprightThumbnail) {
    for (const char* name : {"p.png", "p.jpg", "p.tif", "p.webp", "p.gif"}) {
        ASSERT_TRUE(saveImage(marked(200, 100), dir / name)) << name;
        const auto decoded = ImageDecoder::decode(dir / name);
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->width, 200) << name;
        EXPECT_EQ(decoded->height, 100) << name;
        EXPECT_EQ(decoded->thumbnail.width, 200) << name;
        EXPECT_EQ(decoded->thumbnail.height, 100) << name;
        // The limit is 200 rather than 255 because lossy formats such as JPEG shift colours a
        // little. Point (10, 10) lies in the red quarter and (190, 90) in the blue part.
        EXPECT_GT(pixel(decoded->thumbnail, 10, 10)[0], 200) << name;
        EXPECT_GT(pixel(decoded->thumbnail, 190, 90)[2], 200) << name;
    }
}

TEST_F(ImageDecoderTest, LargePicturesShrinkToTheThumbnailSideSmallOnesAreNotEnlarged) {
    struct Case {
        int width, height, thumbWidth, thumbHeight;
    };
    // The longer side is brought down to 448: 1000 × 500 is scaled by 448/1000 to 448 × 224, and
    // 300 × 900 by 448/900 to about 149.3 × 448. A 40 × 30 picture already fits and keeps its
    // size.
    for (const Case& c : {Case{1000, 500, 448, 224}, Case{300, 900, 149, 448}, Case{40, 30, 40, 30}}) {
        ASSERT_TRUE(saveImage(marked(c.width, c.height), dir / "s.png"));
        const auto decoded = ImageDecoder::decode(dir / "s.png");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
        // One pixel of slack allows for either direction of rounding, but the check on the longer
        // side below has none: the thumbnail may not exceed the limit.
        EXPECT_NEAR(decoded->thumbnail.width, c.thumbWidth, 1) << c.width;
        EXPECT_NEAR(decoded->thumbnail.height, c.thumbHeight, 1) << c.width;
        EXPECT_LE(std::max(decoded->thumbnail.width, decoded->thumbnail.height), ImageDecoder::thumbnailSide);
    }
}

TEST_F(ImageDecoderTest, OrientationTurnsTheThumbnailAndSwapsTheSizeForQuarterTurns) {
    struct Case {
        int orientation, quarters; // stored pixels are the upright picture turned clockwise this often
        int64_t width, height;
    };
    // Each row pairs an orientation tag with the turn it has to undo. With orientation 6 the
    // upright 400 × 300 picture is stored after three clockwise quarter turns, so one more
    // clockwise turn on decoding brings it upright.
    for (const Case& c :
         {Case{6, 3, 400, 300}, Case{8, 1, 400, 300}, Case{3, 2, 400, 300}, Case{1, 0, 400, 300}}) {
        const TestImage stored = test::rotated(marked(400, 300), c.quarters);
        ASSERT_TRUE(saveImage(stored, dir / "o.jpg", "[Q=95]", c.orientation));
        const auto decoded = ImageDecoder::decode(dir / "o.jpg");
        ASSERT_TRUE(decoded);
        // The recorded size is the displayed one: stored 300 × 400 with orientation 6 shows 400 × 300.
        EXPECT_EQ(decoded->width, c.width) << c.orientation;
        EXPECT_EQ(decoded->height, c.height) << c.orientation;
        // A wrong width must stop the test here, because pixel() works out its offset from the
        // width without checking bounds. At 400 × 300, point (380, 280) starts at byte (280 × 400
        // + 380) × 3 = 337140 of 360000.
        ASSERT_EQ(decoded->thumbnail.width, 400) << c.orientation;
        EXPECT_GT(pixel(decoded->thumbnail, 20, 20)[0], 200) << c.orientation;
        EXPECT_GT(pixel(decoded->thumbnail, 380, 280)[2], 200) << c.orientation;
    }
}

TEST_F(ImageDecoderTest, StoredSizeOfAQuarterTurnedPictureIsSwapped) {
    // Here the pixels are stored as 400 × 300 without being turned beforehand, so the tag alone
    // makes the displayed picture 300 × 400. The empty string passes no save options.
    ASSERT_TRUE(saveImage(marked(400, 300), dir / "wide.jpg", "", 6));
    const auto decoded = ImageDecoder::decode(dir / "wide.jpg");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 300);
    EXPECT_EQ(decoded->height, 400);
    EXPECT_EQ(decoded->thumbnail.width, 300);
}

TEST_F(ImageDecoderTest, TransparencyIsFlattenedOnWhite) {
    // All pixels are black; only alpha differs, 0 for x below 32 and 255 from there on. Dropping
    // the alpha channel without blending would leave the left half black instead of white.
    const TestImage image = makeImage(64, 64, 4, [](int x, int, uint8_t* px) {
        px[0] = 0, px[1] = 0, px[2] = 0, px[3] = x < 32 ? 0 : 255;
    });
    ASSERT_TRUE(saveImage(image, dir / "alpha.png"));
    const auto decoded = ImageDecoder::decode(dir / "alpha.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(pixel(decoded->thumbnail, 5, 5)[0], 255);
    EXPECT_EQ(pixel(decoded->thumbnail, 60, 5)[0], 0);
}

TEST_F(ImageDecoderTest, BitmapsGoThroughOurOwnReader) {
    // A 24-bit 2 × 2 bitmap: bottom row first, blue-green-red order, rows padded to 4 bytes.
    std::string bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                       0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    // The 30 bytes above end after the bits-per-pixel field. Zeros fill the rest of the 14-byte
    // file header and 40-byte info header, which gives 54, the pixel offset stored in the header.
    bmp.resize(54, '\0');
    // Each row holds two pixels of three bytes and two bytes of padding. The first row is blue
    // then white and is the bottom one; the second is red then green. The 16 bytes bring the file
    // to 70, the size the header states.
    const unsigned char rows[] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    bmp.append(reinterpret_cast<const char*>(rows), sizeof rows);
    const auto decoded = ImageDecoder::decode(dir.writeFile("b.bmp", bmp));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 2);
    EXPECT_EQ(decoded->thumbnail.width, 2);
    EXPECT_EQ(pixel(decoded->thumbnail, 0, 0)[0], 255); // top-left red
    EXPECT_EQ(pixel(decoded->thumbnail, 0, 1)[2], 255); // bottom-left blue
}

TEST_F(ImageDecoderTest, RefusesWhatIsNotAnAllowedPictureInARegularFile) {
    // This picture is the control: it is the target of the link below and must still decode at the
    // end, so the link is refused for being a link and not for its contents.
    ASSERT_TRUE(saveImage(marked(64, 64), dir / "real.png"));
    ASSERT_TRUE(saveImage(marked(64, 64), dir / "other.ppm")); // a format whose loader is blocked
    ASSERT_EQ(symlink((dir / "real.png").c_str(), (dir / "link.png").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0); // would block a reader that waited for a writer
    dir.writeFile("a.png", "this is text, not a picture\n");
    dir.writeFile("empty.png");
    dir.makeDir("folder.png");
    for (const char* name :
         {"other.ppm", "link.png", "pipe.png", "a.png", "empty.png", "folder.png", "missing.png"})
        EXPECT_FALSE(ImageDecoder::decode(dir / name)) << name;
    EXPECT_TRUE(ImageDecoder::decode(dir / "real.png"));
    // A character device that delivers zeros without end; a reader that tried to load it up to its
    // end would not finish.
    EXPECT_FALSE(ImageDecoder::decode("/dev/zero"));
}

/// A PNG of 8-bit grey claiming `width` × `height` pixels whose data is `zeroBytes` zeros, far
/// fewer than the header claims: small on disk, huge once decoded.
std::string claimedPng(uint32_t width, uint32_t height, bool interlaced, size_t zeroBytes) {
    // PNG stores its numbers with the highest byte first: 100000 is 0x000186A0 and becomes the
    // bytes 00 01 86 A0.
    auto be32 = [](std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift));
    };
    // The length field counts the data alone, while the checksum covers the four type letters and
    // the data. Both must be right, or the picture could be refused for a damaged chunk instead of
    // its size.
    auto chunk = [&](std::string& s, const char* type, const std::string& data) {
        be32(s, uint32_t(data.size()));
        const std::string typed = type + data;
        s += typed;
        be32(s, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    };
    std::string header;
    be32(header, width);
    be32(header, height);
    // Bit depth 8, colour type 0 for grey, then the compression and filter methods, both 0, and
    // last the interlace flag.
    header += {8, 0, 0, 0, char(interlaced ? 1 : 0)};
    const std::string zeros(zeroBytes, '\0');
    // compressBound gives the largest size the packed data can have, so the buffer is big enough
    // for compress2. That call then sets packedSize to the real length, and the string is cut to
    // it.
    std::string packed(compressBound(uLong(zeros.size())), '\0');
    uLongf packedSize = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(zeros.data()), uLong(zeros.size()), 9);
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

/// The process's peak resident memory in kilobytes.
long peakResidentKilobytes() {
    // On Linux ru_maxrss is a high-water mark in kilobytes. It does not fall when memory is freed,
    // so only its growth between two calls says something about the work in between.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ImageDecoderTest, PicturesClaimingHugeSizesAreRefusedWithoutDecodingThem) {
    // Ten gigapixels claimed in a few hundred kilobytes; an interlaced picture cannot be shrunk
    // while it streams in, so a loader would have to hold all of it.
    struct Case {
        const char* name;
        uint32_t width, height;
        bool interlaced;
    };
    // All four files carry the same 64 MiB of zeros before packing. For plain.png a row takes
    // 100001 bytes with its filter byte, so the data covers about 671 of the 100000 rows.
    const Case cases[] = {{"plain.png", 100000, 100000, false},
                          {"interlaced.png", 100000, 100000, true},
                          {"tall.png", 1, 2000000000, true},
                          {"wide.png", 9000000, 9000000, false}};
    for (const Case& c : cases) {
        const std::string path = dir.writeFile(c.name, claimedPng(c.width, c.height, c.interlaced, 64 << 20));
        // Read only after the file is written, so that the 64 MiB buffer used to build it is
        // already part of the peak and is not charged to the decoder.
        const long before = peakResidentKilobytes();
        EXPECT_FALSE(ImageDecoder::decode(path)) << c.name;
        // The limit is 256 MiB of growth. Holding plain.png in full at one byte per pixel would
        // take 10,000,000,000 bytes, far beyond it.
        EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024) << c.name;
    }
}

/// The number of descriptors this process has open.
size_t openDescriptors() {
    size_t count = 0;
    // The iterator itself has a descriptor open on the directory while it counts. That adds the
    // same one to both readings, so their comparison still holds.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(ImageDecoderTest, NoDescriptorIsLeftOpenBySuccessOrFailure) {
    ASSERT_TRUE(saveImage(marked(40, 30), dir / "good.png"));
    ASSERT_TRUE(saveImage(marked(40, 30), dir / "good.jpg"));
    ASSERT_TRUE(saveImage(marked(40, 30), dir / "good.webp"));
    ASSERT_TRUE(saveImage(marked(40, 30), dir / "good.gif"));
    ASSERT_TRUE(saveImage(marked(40, 30), dir / "good.tif"));
    const std::string cut = test::contentsOf(dir / "good.jpg");
    // Half a JPEG has a valid start and then breaks off, so it can fail later than a file whose
    // first bytes are already wrong.
    dir.writeFile("cut.jpg", cut.substr(0, cut.size() / 2));
    dir.writeFile("bomb.png", claimedPng(100000, 100000, true, 1024));
    dir.writeFile("bad.bmp", "BM and then nothing a bitmap needs");
    dir.writeFile("text.png", "not a picture");
    ASSERT_TRUE(saveImage(marked(40, 30), dir / "other.ppm"));
    const char* names[] = {"good.png", "good.jpg", "good.webp", "good.gif",  "good.tif",   "cut.jpg",
                           "bomb.png", "bad.bmp",  "text.png",  "other.ppm", "missing.png"};
    // One round runs before the baseline so that descriptors a library opens once and keeps are
    // not taken for leaks.
    for (const char* name : names) (void)ImageDecoder::decode(dir / name);
    const size_t before = openDescriptors();
    // Thirty rounds over 11 names make 330 decodes, so even one descriptor lost on a single path
    // would show as 30 extra.
    for (int round = 0; round < 30; ++round)
        for (const char* name : names) (void)ImageDecoder::decode(dir / name);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ImageDecoderTest, OnePixelAndSingleLinePicturesGiveAThumbnail) {
    struct Case {
        int width, height;
        int thumbWidth, thumbHeight;
    };
    // Scaling 1 × 5000 to a height of 448 gives a width of 0.09, which would round to 0. The
    // thumbnail must keep at least one pixel on its short side.
    const Case cases[] = {
        {1, 1, 1, 1}, {1, 300, 1, 300}, {300, 1, 300, 1}, {1, 5000, 1, 448}, {5000, 1, 448, 1}};
    for (const Case& c : cases) {
        for (const char* extension : {".png", ".jpg"}) {
            const std::string path =
                dir / (std::to_string(c.width) + "x" + std::to_string(c.height) + extension);
            ASSERT_TRUE(saveImage(
                makeImage(c.width, c.height, 3, [](int, int, uint8_t* px) { px[0] = px[1] = px[2] = 90; }),
                path));
            const auto decoded = ImageDecoder::decode(path);
            ASSERT_TRUE(decoded) << path;
            EXPECT_EQ(decoded->width, c.width) << path;
            EXPECT_EQ(decoded->thumbnail.width, c.thumbWidth) << path;
            EXPECT_EQ(decoded->thumbnail.height, c.thumbHeight) << path;
            // The pixels are packed as three bytes each with no padding between rows, which
            // pixel() also relies on. For 1 × 448 that is 1344 bytes.
            EXPECT_EQ(decoded->thumbnail.pixels.size(), size_t(c.thumbWidth) * c.thumbHeight * 3) << path;
        }
    }
}

} // namespace
} // namespace pelx
