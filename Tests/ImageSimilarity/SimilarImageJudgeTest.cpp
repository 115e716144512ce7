/*
 * Checks the verdict on a single pair of pictures, from the distance of their hashes and, where
 * that does not settle it, from their feature prints; a last test pins the default options. Each
 * row of the table goes through one parameterised test, which hands the prints over through a
 * callback that counts its calls. The expected scores are worked out from the default thresholds,
 * so a changed default means new rows as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "ImageSimilarity/SimilarImageFinder.h"

namespace pelx {
namespace {

using Mode = SimilarImageOptions::Mode;

/// A feature print at exactly `distance` from `origin()`.
std::vector<float> at(float distance) { return {distance, 0.0f, 0.0f}; }
std::vector<float> origin() { return {0.0f, 0.0f, 0.0f}; }

struct JudgeCase {
    const char* name;
    // The number of bits in which the two hashes differ.
    int64_t bits;
    std::vector<float> a;
    std::vector<float> b;
    Mode mode;
    std::optional<float> score; ///< nothing: rejected
    // False only where the hash alone settles the pair, which takes at most 4 bits and
    // `featuresOnly` off.
    bool needsVectors;
    bool featuresOnly = false;
};

class SimilarImageJudge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(SimilarImageJudge, ScoresOrRejectsAPair) {
    const JudgeCase& c = GetParam();
    int fetched = 0;
    // The spans look into the test parameter, which lives as long as the test does.
    const auto vectors = [&] {
        ++fetched;
        return std::pair<std::span<const float>, std::span<const float>>{c.a, c.b};
    };
    const std::optional<float> score =
        SimilarImageFinder::judge(c.bits, c.featuresOnly, vectors, SimilarImageOptions{}, c.mode);
    // Must stop the test on a mismatch: below, `*c.score` is read on the strength of `score`
    // alone.
    ASSERT_EQ(score.has_value(), c.score.has_value());
    if (score) {
        EXPECT_NEAR(*score, *c.score, 1e-4f);
    }
    // Exactly one fetch, even for a pair that is rejected, and none when the hash is enough.
    EXPECT_EQ(fetched, c.needsVectors ? 1 : 0);
}

// Every comparison with NaN is false, so a bare "distance > limit" check would let such a pair
// through; it has to be rejected.
const float nan = std::numeric_limits<float>::quiet_NaN();

// The hash scores 1 - bits/32, the prints 1 - distance/0.72, and the higher counts: 10 bits and
// 0.3 give 0.6875 against 0.583. Limits are inclusive, 12 bits and 0.36 being accepted. Past 12
// bits fast mode rejects even equal prints, while thorough mode accepts a distance up to 0.25.
// With `featuresOnly` the hash score is left out, and 0.3 passes at 30 bits in thorough mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimilarImageJudge,
    ::testing::Values(
        JudgeCase{"EqualHashes", 0, {}, {}, Mode::fast, 1.0f, false},
        JudgeCase{"StrongHash", 4, {}, {}, Mode::fast, 0.875f, false},
        JudgeCase{"JustAboveStrongNeedsPrints", 5, origin(), at(0.1f), Mode::fast, 1.0f - 0.1f / 0.72f, true},
        JudgeCase{"HashScoreWins", 10, origin(), at(0.3f), Mode::fast, 0.6875f, true},
        JudgeCase{"HashScoreWinsThorough", 10, origin(), at(0.3f), Mode::thorough, 0.6875f, true},
        JudgeCase{"FarHashCloseCropThorough", 30, origin(), at(0.2f), Mode::thorough, 1.0f - 0.2f / 0.72f,
                  true},
        JudgeCase{"FarHashCloseCropFast", 30, origin(), at(0.2f), Mode::fast, std::nullopt, true},
        JudgeCase{"PrintsTooFarFast", 8, origin(), at(0.4f), Mode::fast, std::nullopt, true},
        JudgeCase{"PrintsTooFarThorough", 8, origin(), at(0.4f), Mode::thorough, std::nullopt, true},
        JudgeCase{"AtDistanceThreshold", 12, origin(), at(0.36f), Mode::fast, 0.625f, true},
        JudgeCase{"AboveHashThresholdFast", 13, origin(), origin(), Mode::fast, std::nullopt, true},
        JudgeCase{"AtCropThreshold", 40, origin(), at(0.25f), Mode::thorough, 1.0f - 0.25f / 0.72f, true},
        JudgeCase{"EmptyFirstPrint", 6, {}, origin(), Mode::thorough, std::nullopt, true},
        JudgeCase{"EmptySecondPrint", 6, origin(), {}, Mode::thorough, std::nullopt, true},
        JudgeCase{"UnequalLengths", 6, {0.0f, 0.0f}, origin(), Mode::thorough, std::nullopt, true},
        JudgeCase{"NotANumber", 6, {nan, 0.0f, 0.0f}, origin(), Mode::thorough, std::nullopt, true},
        // Hashes that say nothing (a nearly flat picture, or both 0): only the feature prints
        // may pair the pictures, and the hash adds nothing to the score.
        JudgeCase{"FeaturesOnlyAlike", 0, origin(), at(0.072f), Mode::fast, 0.9f, true, true},
        JudgeCase{"FeaturesOnlyUnlike", 0, origin(), at(1.0f), Mode::fast, std::nullopt, true, true},
        JudgeCase{"FeaturesOnlyNoPrints", 0, {}, {}, Mode::fast, std::nullopt, true, true},
        JudgeCase{"FeaturesOnlyStrongHashUnlike", 2, origin(), at(0.9f), Mode::fast, std::nullopt, true,
                  true},
        JudgeCase{"FeaturesOnlyHashScoreIgnored", 2, origin(), at(0.3f), Mode::fast, 1.0f - 0.3f / 0.72f,
                  true, true},
        JudgeCase{"FeaturesOnlyFarHashThorough", 30, origin(), at(0.3f), Mode::thorough, 1.0f - 0.3f / 0.72f,
                  true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimilarImageOptions, DefaultsAndModeTexts) {
    const SimilarImageOptions options;
    EXPECT_EQ(options.mode, Mode::fast);
    EXPECT_EQ(options.minimumSize, 8192);
    EXPECT_EQ(options.strongHashThreshold, 4);
    EXPECT_EQ(options.hashThreshold, 12);
    EXPECT_EQ(options.cropDistanceThreshold, 0.25f);
    // The float 0.36 widened to double, digit for digit; comparing with the double 0.36 would
    // fail.
    EXPECT_EQ(static_cast<double>(options.distanceThreshold), 0.36000001430511475);
    EXPECT_EQ(options.thoroughLimit, 3000);
    // Node 0 is the root, so by default the whole tree is searched.
    EXPECT_EQ(options.under, 0);
    EXPECT_EQ(SimilarImageOptions::extensions().size(), 10u);
    for (Mode mode : allSimilarImageModes) EXPECT_EQ(similarImageModeFromRawValue(rawValue(mode)), mode);
    // The texts are matched with their case.
    EXPECT_EQ(similarImageModeFromRawValue("Fast"), std::nullopt);
}

} // namespace
} // namespace pelx
