/*
 * Checks that ImageDecoder::decode turns picture files into an upright thumbnail and reports the
 * displayed size of the picture. Several tests draw a picture, save it in the temporary folder,
 * decode it and look at single pixels well inside the coloured areas. The others cover the size
 * limit, a bitmap built byte by byte, and files that must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/ImageDecoder.h"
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
    // For 200 × 100 the red part covers x from 0 to 99 and y from 0 to 49.
    return makeImage(width, height, 3, [&](int x, int y, uint8_t* px) {
        const bool mark = x < width / 2 && y < height / 2;
        px[0] = mark ? 255 : 0, px[1] = 0, px[2] = mark ? 0 : 255;
    });
}

/// The thumbnail pixel at (x, y).
const uint8_t* pixel(const Thumbnail& t, int x, int y) { return &t.pixels[(size_t(y) * t.width + x) * 3]; }

class ImageDecoderTest : public ::testing::Test {
protected:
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
        // JPEG is lossy, so the test asks for strong red and strong blue instead of exactly 255.
        EXPECT_GT(pixel(decoded->thumbnail, 10, 10)[0], 200) << name;
        EXPECT_GT(pixel(decoded->thumbnail, 190, 90)[2], 200) << name;
    }
}

TEST_F(ImageDecoderTest, LargePicturesShrinkToTheThumbnailSideSmallOnesAreNotEnlarged) {
    struct Case {
        int width, height, thumbWidth, thumbHeight;
    };
    // The longer side becomes 448 and the other follows: 500 × 448 / 1000 = 224, and 300 × 448 /
    // 900 = 149.3, taken as 149. 40 × 30 is below the limit and stays.
    for (const Case& c : {Case{1000, 500, 448, 224}, Case{300, 900, 149, 448}, Case{40, 30, 40, 30}}) {
        ASSERT_TRUE(saveImage(marked(c.width, c.height), dir / "s.png"));
        const auto decoded = ImageDecoder::decode(dir / "s.png");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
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
    // The turn in the file and the turn the tag asks for add up to a full circle: three clockwise
    // quarters plus one for orientation 6, one plus three for 8, two plus two for 3. So each case
    // shows the same 400 × 300 picture.
    for (const Case& c :
         {Case{6, 3, 400, 300}, Case{8, 1, 400, 300}, Case{3, 2, 400, 300}, Case{1, 0, 400, 300}}) {
        const TestImage stored = test::rotated(marked(400, 300), c.quarters);
        ASSERT_TRUE(saveImage(stored, dir / "o.jpg", "[Q=95]", c.orientation));
        const auto decoded = ImageDecoder::decode(dir / "o.jpg");
        ASSERT_TRUE(decoded);
        // The recorded size is the displayed one: stored 300 × 400 with orientation 6 shows 400 × 300.
        EXPECT_EQ(decoded->width, c.width) << c.orientation;
        EXPECT_EQ(decoded->height, c.height) << c.orientation;
        // Fatal on failure, because the pixel positions below rest on this width.
        ASSERT_EQ(decoded->thumbnail.width, 400) << c.orientation;
        EXPECT_GT(pixel(decoded->thumbnail, 20, 20)[0], 200) << c.orientation;
        EXPECT_GT(pixel(decoded->thumbnail, 380, 280)[2], 200) << c.orientation;
    }
}

TEST_F(ImageDecoderTest, StoredSizeOfAQuarterTurnedPictureIsSwapped) {
    // The pixels are not turned beforehand here, so the quarter turn of orientation 6 shows the
    // stored 400 × 300 as 300 × 400.
    ASSERT_TRUE(saveImage(marked(400, 300), dir / "wide.jpg", "", 6));
    const auto decoded = ImageDecoder::decode(dir / "wide.jpg");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 300);
    EXPECT_EQ(decoded->height, 400);
    EXPECT_EQ(decoded->thumbnail.width, 300);
}

TEST_F(ImageDecoderTest, TransparencyIsFlattenedOnWhite) {
    // Both halves are black and differ only in alpha, so the left one comes out white only if it
    // is laid over white.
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
    // The rest of the 54 header bytes is zero, including the compression field, where 0 means
    // plain rows. Two rows of 8 bytes then bring the file to the 70 bytes its header states.
    bmp.resize(54, '\0');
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
    // The link points to this good picture, so its refusal is due to the link and not to the
    // contents. The check near the end shows that the picture itself decodes.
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
    // A device that delivers zeros without end and is no regular file.
    EXPECT_FALSE(ImageDecoder::decode("/dev/zero"));
}

} // namespace
} // namespace pelx
