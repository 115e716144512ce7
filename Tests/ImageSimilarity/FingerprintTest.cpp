#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "FileScanner/FileScanner.h"
#include "ImageSimilarity/DifferenceHash.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "Platform/Images/FeaturePrint.h"
#include "Support/TempDir.h"
#include "Support/TestImages.h"
#include "Support/VipsTsanSuppressions.h"

namespace pelx {
namespace {

using test::makeImage;
using test::saveImage;
using test::TestImage;

TestImage flat(uint8_t r, uint8_t g, uint8_t b, int width = 300, int height = 200) {
    return makeImage(width, height, 3, [&](int, int, uint8_t* px) { px[0] = r, px[1] = g, px[2] = b; });
}

/// Darker from left to right in every row.
TestImage darkening(int width = 300, int height = 200) {
    return makeImage(width, height, 3, [&](int x, int, uint8_t* px) {
        px[0] = px[1] = px[2] = uint8_t(255 - x * 255 / (width - 1));
    });
}

/// A picture with coarse structure everywhere: a few broad rings around an off-centre point,
/// tinted by position; `seed` moves the centre and changes the ring spacing.
TestImage rings(int width, int height, int seed) {
    return makeImage(width, height, 3, [&](int x, int y, uint8_t* px) {
        const double u = double(x) / width - 0.3 - 0.15 * seed, v = double(y) / height - 0.6 + 0.1 * seed;
        const double wave = 0.5 + 0.5 * std::sin(std::sqrt(u * u + v * v) * (12.0 + 5 * seed));
        px[0] = uint8_t(255 * wave), px[1] = uint8_t(255 * (1 - wave) * y / height),
        px[2] = uint8_t(255 * x / width);
    });
}

/// A bright meadow under a pale sky, lighter towards the right, with one dark bush: only the
/// bush darkens anything to the right, so its hash has 2 bits set.
TestImage brightField() {
    const int width = 810, height = 576;
    return makeImage(width, height, 3, [&](int x, int y, uint8_t* px) {
        const double light = 175 + 70.0 * x / width;
        const double bx = (x - width * 0.62) / 40, by = (y - height * 0.6) / 60;
        const int grass = static_cast<int>((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) % 40) - 20;
        const auto level = [](double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); };
        if (bx * bx + by * by < 1)
            px[0] = 90, px[1] = 110, px[2] = 60;
        else if (y < height / 3)
            px[0] = level(light + 10), px[1] = level(light + 15), px[2] = 255;
        else
            px[0] = level(light - 20 + grass), px[1] = level(light + 5 + grass),
            px[2] = level(light - 80 + grass);
    });
}

/// A white page with lines of faint grey words: its 9 × 8 rendering spans 3 grey levels, and
/// its hash happens to lie 4 bits from the bright field's.
TestImage faintPage() {
    const int width = 810, height = 576;
    return makeImage(width, height, 3, [&](int x, int y, uint8_t* px) {
        const bool ink = x >= 8 && x < width - 40 && y >= 12 && y < height - 30 && y % 24 < 8 && x % 30 < 22;
        px[0] = px[1] = px[2] = ink ? 235 : 255;
    });
}

TEST(DifferenceHash, BitOrderStartsAtTheTopLeft) {
    GreyBitmap bitmap;
    bitmap.bytes.fill(100);
    bitmap.bytes[1] = 50;          // row 0: column 0's right neighbour is darker
    bitmap.bytes[7 * 9 + 8] = 10;  // row 7: column 7's right neighbour is darker
    bitmap.bytes[3 * 9 + 4] = 100; // equal neighbours give 0
    EXPECT_EQ(differenceHash(bitmap), (uint64_t{1} << 63) | 1u);
}

TEST(DifferenceHash, NearlyFlatBelowEightGreyLevels) {
    struct Case {
        uint8_t darkest, brightest;
        bool flat;
    };
    for (const Case c : {Case{255, 255, true}, Case{248, 255, true}, Case{247, 255, false}, Case{0, 7, true},
                         Case{0, 8, false}, Case{0, 255, false}}) {
        GreyBitmap bitmap;
        bitmap.bytes.fill(c.darkest);
        bitmap.bytes[40] = c.brightest;
        EXPECT_EQ(isNearlyFlat(bitmap), c.flat) << int(c.darkest) << "-" << int(c.brightest);
    }
}

class FingerprintTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(FingerprintTest, FlatAndDarkeningPicturesGiveTheExtremeHashes) {
    ASSERT_TRUE(saveImage(flat(40, 160, 90), dir / "flat.png"));
    ASSERT_TRUE(saveImage(darkening(), dir / "darkening.png"));
    ASSERT_TRUE(saveImage(darkening(5, 3), dir / "tiny.png")); // enlarged to 9 × 8 for the hash only
    const auto flatPrint = SimilarImageFinder::fingerprint(dir / "flat.png", false);
    const auto darkeningPrint = SimilarImageFinder::fingerprint(dir / "darkening.png", false);
    ASSERT_TRUE(flatPrint && darkeningPrint);
    EXPECT_EQ(flatPrint->hash, 0u);
    EXPECT_EQ(darkeningPrint->hash, ~uint64_t{0});
    EXPECT_EQ(darkeningPrint->width, 300);
    EXPECT_EQ(darkeningPrint->height, 200);
    EXPECT_FALSE(darkeningPrint->vector);
    const auto tiny = SimilarImageFinder::fingerprint(dir / "tiny.png", true);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->width, 5);
    ASSERT_TRUE(tiny->vector);
    EXPECT_EQ(tiny->vector->size(), FeaturePrint::length);
}

TEST_F(FingerprintTest, OrientationIsAppliedBeforeHashing) {
    const TestImage upright = darkening(400, 300);
    ASSERT_TRUE(saveImage(upright, dir / "upright.jpg", "[Q=95]"));
    ASSERT_TRUE(saveImage(test::rotated(upright, 3), dir / "six.jpg", "[Q=95]", 6));
    ASSERT_TRUE(saveImage(test::rotated(upright, 2), dir / "three.jpg", "[Q=95]", 3));
    const auto a = SimilarImageFinder::fingerprint(dir / "upright.jpg", true);
    const auto six = SimilarImageFinder::fingerprint(dir / "six.jpg", true);
    const auto three = SimilarImageFinder::fingerprint(dir / "three.jpg", true);
    ASSERT_TRUE(a && six && three);
    EXPECT_EQ(six->hash, a->hash);
    EXPECT_EQ(three->hash, a->hash);
    EXPECT_EQ(six->width, 400);
    EXPECT_EQ(six->height, 300);
    EXPECT_LT(std::sqrt(FeaturePrint::distanceSquared(*a->vector, *six->vector)), 0.05f);
}

TEST_F(FingerprintTest, TransparentPartsCountAsWhite) {
    const TestImage transparentBlack = makeImage(300, 200, 4, [](int x, int, uint8_t* px) {
        px[0] = px[1] = px[2] = 0;
        px[3] = x < 150 ? 0 : 255; // left half transparent
    });
    const TestImage whiteThenBlack =
        makeImage(300, 200, 3, [](int x, int, uint8_t* px) { px[0] = px[1] = px[2] = x < 150 ? 255 : 0; });
    ASSERT_TRUE(saveImage(transparentBlack, dir / "alpha.png"));
    ASSERT_TRUE(saveImage(whiteThenBlack, dir / "plain.png"));
    const auto a = SimilarImageFinder::fingerprint(dir / "alpha.png", false);
    const auto b = SimilarImageFinder::fingerprint(dir / "plain.png", false);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->hash, 0u);
    EXPECT_EQ(a->hash, b->hash);
}

TEST_F(FingerprintTest, FilesThatHoldNoPictureHaveNoFingerprint) {
    dir.writeFile("a.png", "not a picture at all, just text\n");
    EXPECT_FALSE(SimilarImageFinder::fingerprint(dir / "a.png", true));
    EXPECT_FALSE(SimilarImageFinder::fingerprint(dir / "missing.png", false));
}

/// End to end over a real scan: copies group, unrelated pictures do not, and a file swapped for a
/// pipe after the scan is skipped as unreadable instead of hanging a worker.
TEST_F(FingerprintTest, FinderGroupsRealCopiesInBothModes) {
    const TestImage one = rings(640, 480, 0), two = rings(640, 480, 2);
    ASSERT_TRUE(saveImage(one, dir / "one.png"));
    ASSERT_TRUE(saveImage(one, dir / "one-copy.jpg", "[Q=40]"));
    ASSERT_TRUE(saveImage(test::rotated(one, 3), dir / "one-turned.jpg", "[Q=90]", 6));
    ASSERT_TRUE(saveImage(two, dir / "two.png"));
    ASSERT_TRUE(saveImage(flat(0, 0, 0), dir / "black.png"));
    ASSERT_TRUE(saveImage(flat(255, 255, 255), dir / "white.png"));
    ASSERT_TRUE(saveImage(one, dir / "swapped.png"));
    FileScanner scanner(dir.path());
    const ScanResult scan = scanner.run();
    ASSERT_TRUE(scan.tree);
    ASSERT_EQ(unlink((dir / "swapped.png").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "swapped.png").c_str(), 0600), 0);

    for (const auto mode : allSimilarImageModes) {
        SimilarImageOptions options;
        options.mode = mode;
        options.minimumSize = 0; // flat pictures compress to a few hundred bytes
        SimilarImageFinder finder;
        const SimilarResult result = finder.run(*scan.tree, options);
        EXPECT_EQ(result.imagesExamined, 7);
        EXPECT_EQ(result.unreadable, 1);
        EXPECT_EQ(result.mode, mode);
        ASSERT_EQ(result.groups.size(), 1u) << rawValue(mode);
        const SimilarGroup& group = result.groups[0];
        ASSERT_EQ(group.images.size(), 3u);
        EXPECT_EQ(group.id, dir / "one-copy.jpg");
        EXPECT_EQ(group.images[0].path, dir / "one-copy.jpg"); // equal areas: by path
        EXPECT_GE(group.confidence, 0.625);
        EXPECT_LE(group.confidence, 1.0);
        EXPECT_EQ(finder.progress().stage, "compare");
    }
}

/// A nearly flat picture's hash says nothing, so its pairs are decided on the feature prints
/// alone: a white page and a page of faint text, within 2 and 4 bits of a bright photograph,
/// stay out of its group.
TEST_F(FingerprintTest, NearlyFlatPagesStayOutOfAPhotographsGroup) {
    ASSERT_TRUE(saveImage(flat(255, 255, 255, 810, 576), dir / "white.png"));
    ASSERT_TRUE(saveImage(faintPage(), dir / "faint.png"));
    ASSERT_TRUE(saveImage(brightField(), dir / "field.jpg", "[Q=90]"));
    ASSERT_TRUE(saveImage(brightField(), dir / "field-copy.jpg", "[Q=40]"));
    for (const auto& [name, flat] :
         {std::pair{"white.png", true}, {"faint.png", true}, {"field.jpg", false}}) {
        const auto print = SimilarImageFinder::fingerprint(dir / name, false);
        ASSERT_TRUE(print) << name;
        EXPECT_EQ(print->flat, flat) << name;
    }
    FileScanner scanner(dir.path());
    const ScanResult scan = scanner.run();
    ASSERT_TRUE(scan.tree);
    for (const auto mode : allSimilarImageModes) {
        SimilarImageOptions options;
        options.mode = mode;
        options.minimumSize = 0;
        SimilarImageFinder finder;
        const SimilarResult result = finder.run(*scan.tree, options);
        ASSERT_EQ(result.groups.size(), 1u) << rawValue(mode);
        const SimilarGroup& group = result.groups[0];
        ASSERT_EQ(group.images.size(), 2u) << rawValue(mode);
        EXPECT_EQ(group.images[0].path, dir / "field-copy.jpg");
        EXPECT_EQ(group.images[1].path, dir / "field.jpg");
    }
}

} // namespace
} // namespace pelx
