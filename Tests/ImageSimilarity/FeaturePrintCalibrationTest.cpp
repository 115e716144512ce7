// Guards the scale of the feature print: the similar-image thresholds (0.25 for crops in
// thorough mode, 0.36 for hash-close pairs) only keep their meaning while copies of a photograph
// stay well under them and unrelated photographs well over them. The photographs are those of
// Debian's python3-skimage package, fetched at configure time; the copies are made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ImageSimilarity/CalibrationCopies.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "Platform/Images/FeaturePrint.h"
#include "Platform/Images/ImageDecoder.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

/// One photograph with the distances of its copies and of its nearest unrelated photograph.
struct Calibration {
    const char* photo;
    float recompressed; ///< JPEG at quality 30
    float resized;      ///< 40 % of the size, JPEG at quality 85
    float cropped;      ///< 5 % cut from every side, PNG
    float reoriented;   ///< pixels turned a quarter, EXIF orientation 6, JPEG at quality 90
    float nearestOther; ///< smallest distance to any other photograph of the table
};

// Measured with the feature print as it stands; a change to it must keep every row within
// `tolerance` or update the table deliberately.
const std::vector<Calibration> table = {
    {"astronaut.png", 0.005, 0.007, 0.121, 0.001, 0.815},
    {"brick.png", 0.012, 0.012, 0.117, 0.001, 0.449},
    {"camera.png", 0.008, 0.007, 0.112, 0.001, 0.610},
    {"cell.png", 0.010, 0.005, 0.167, 0.001, 0.740},
    {"chelsea.png", 0.011, 0.007, 0.210, 0.001, 0.688},
    {"clock_motion.png", 0.026, 0.011, 0.112, 0.003, 0.711},
    {"coffee.png", 0.008, 0.007, 0.210, 0.002, 0.815},
    {"coins.png", 0.004, 0.008, 0.144, 0.000, 0.729},
    {"grass.png", 0.006, 0.011, 0.147, 0.001, 0.449},
    {"gravel.png", 0.006, 0.010, 0.163, 0.001, 0.451},
    {"hubble_deep_field.jpg", 0.013, 0.005, 0.088, 0.001, 0.830},
    {"ihc.png", 0.007, 0.005, 0.130, 0.000, 0.606},
    {"moon.png", 0.012, 0.006, 0.098, 0.002, 0.551},
    {"motorcycle_left.png", 0.010, 0.007, 0.219, 0.002, 0.784},
    {"page.png", 0.005, 0.015, 0.065, 0.000, 0.593},
    {"retina.jpg", 0.005, 0.003, 0.193, 0.000, 0.823},
    {"rocket.jpg", 0.013, 0.006, 0.099, 0.002, 0.790},
    {"text.png", 0.010, 0.016, 0.090, 0.001, 0.544},
};

constexpr float tolerance = 0.03f;
constexpr float copyLimit = 0.10f;  // recompressed, resized, re-oriented: well under 0.25
constexpr float cropLimit = 0.24f;  // slightly cropped: under the thorough crop threshold 0.25
constexpr float otherLimit = 0.42f; // unrelated: well over 0.36

std::vector<float> printOf(const std::string& path) {
    const auto print = SimilarImageFinder::fingerprint(path, true);
    return print && print->vector ? *print->vector : std::vector<float>{};
}

float distance(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size() || a.empty()) return NAN;
    return std::sqrt(FeaturePrint::distanceSquared(a, b));
}

TEST(FeaturePrintCalibration, CopiesStayUnderAndUnrelatedPhotographsOverTheThresholds) {
    if (test::calibrationPhotos == nullptr)
        GTEST_SKIP() << "python3-skimage's photographs could not be fetched at configure time; "
                        "the feature-print calibration is not checked";
    ImageDecoder::start();
    const test::TempDir dir;
    std::map<std::string, std::vector<float>> originals;
    std::vector<Calibration> measured;
    for (const Calibration& row : table) {
        const std::string source = std::string(test::calibrationPhotos) + "/" + row.photo;
        const std::string base = dir / row.photo;
        ASSERT_TRUE(test::writeCopy(source, base + ".q30.jpg[Q=30]", test::unchanged));
        ASSERT_TRUE(test::writeCopy(source, base + ".small.jpg[Q=85]", test::resizedBy(0.4)));
        ASSERT_TRUE(test::writeCopy(source, base + ".crop.png", test::croppedBy(5)));
        ASSERT_TRUE(test::writeCopy(source, base + ".turned.jpg[Q=90]", test::turnedWithOrientation));
        const std::vector<float> original = printOf(source);
        ASSERT_EQ(original.size(), FeaturePrint::length) << row.photo;
        originals[row.photo] = original;
        measured.push_back({row.photo, distance(original, printOf(base + ".q30.jpg")),
                            distance(original, printOf(base + ".small.jpg")),
                            distance(original, printOf(base + ".crop.png")),
                            distance(original, printOf(base + ".turned.jpg")), 0});
    }
    for (Calibration& row : measured) {
        float nearest = INFINITY;
        for (const auto& [name, print] : originals)
            if (name != row.photo) nearest = std::min(nearest, distance(originals[row.photo], print));
        row.nearestOther = nearest;
    }

    for (size_t i = 0; i < table.size(); ++i) {
        const Calibration& want = table[i];
        const Calibration& got = measured[i];
        char measuredRow[160];
        std::snprintf(measuredRow, sizeof measuredRow, "measured {\"%s\", %.3f, %.3f, %.3f, %.3f, %.3f}",
                      got.photo, got.recompressed, got.resized, got.cropped, got.reoriented,
                      got.nearestOther);
        SCOPED_TRACE(measuredRow);
        EXPECT_LE(got.recompressed, copyLimit);
        EXPECT_LE(got.resized, copyLimit);
        EXPECT_LE(got.reoriented, copyLimit);
        EXPECT_LE(got.cropped, cropLimit);
        EXPECT_GE(got.nearestOther, otherLimit);
        EXPECT_NEAR(got.recompressed, want.recompressed, tolerance);
        EXPECT_NEAR(got.resized, want.resized, tolerance);
        EXPECT_NEAR(got.cropped, want.cropped, tolerance);
        EXPECT_NEAR(got.reoriented, want.reoriented, tolerance);
        EXPECT_NEAR(got.nearestOther, want.nearestOther, tolerance);
    }
}

} // namespace
} // namespace pelx
