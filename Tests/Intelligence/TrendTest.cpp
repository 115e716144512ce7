/*
 * Checks the rate at which Trend::bytesPerDay says a volume's used space changes. Each row of the
 * table holds samples and the expected rate, or nullopt where they do not allow one. The test
 * first compares whether a rate exists at all, and only then its value.
 */
#include "Intelligence/Trend.h"

#include <gtest/gtest.h>

#include "Persistence/UnixTime.h"

namespace pelx {
namespace {

constexpr double start = 1'700'000'000;
constexpr int64_t total = 1'000'000'000'000;

/// A sample `seconds` after the start with `used` bytes in use.
VolumeSample sample(double seconds, int64_t used) {
    return {*UnixTime::date(start + seconds), "V", "Disk", total, total - used};
}

struct TrendCase {
    const char* name;
    std::vector<VolumeSample> samples;
    std::optional<double> rate;
};

void PrintTo(const TrendCase& c, std::ostream* out) { *out << c.name; }

class TrendTest : public ::testing::TestWithParam<TrendCase> {};

TEST_P(TrendTest, SlopeOfUsedBytesPerDay) {
    const TrendCase& c = GetParam();
    const std::optional<double> rate = Trend::bytesPerDay(c.samples);
    ASSERT_EQ(rate.has_value(), c.rate.has_value());
    // The tolerance is a thousandth of the rate, but at least 0.001 bytes for rates near zero.
    if (c.rate) EXPECT_NEAR(*rate, *c.rate, 1e-3 * std::max(1.0, std::abs(*c.rate)));
}

// A rate needs three samples, oldest first, spanning at least six hours. 500 MB in six hours makes
// 2 GB a day. The straight line skips from day 2 to day 5, so the slope must follow dates, not
// positions. Where free exceeds total, used space reads 0, 0 and 1,000,000 over two days: 500,000
// a day.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrendTest,
    ::testing::Values(
        TrendCase{"TwoSamplesFarApart", {sample(0, 0), sample(86'400 * 300, 9'000'000'000)}, std::nullopt},
        TrendCase{
            "SpanOneSecondShortOfSixHours", {sample(0, 0), sample(10, 5), sample(21'599, 10)}, std::nullopt},
        TrendCase{"SpanOfExactlySixHours",
                  {sample(0, 0), sample(10'800, 250'000'000), sample(21'600, 500'000'000)},
                  2'000'000'000.0},
        TrendCase{"StraightLineOfAGigabyteADay",
                  {sample(0, 10'000'000'000), sample(86'400, 11'000'000'000),
                   sample(2 * 86'400, 12'000'000'000), sample(5 * 86'400, 15'000'000'000)},
                  1'000'000'000.0},
        TrendCase{
            "ShrinkingUsedSpace",
            {sample(0, 30'000'000'000), sample(86'400, 29'000'000'000), sample(2 * 86'400, 28'000'000'000)},
            -1'000'000'000.0},
        TrendCase{"ConstantUsedSpace", {sample(0, 7), sample(40'000, 7), sample(90'000, 7)}, 0.0},
        // More free than total counts as nothing used.
        TrendCase{"AvailableAboveTotalCountsAsZero",
                  {{*UnixTime::date(start), "V", "", 100, 500},
                   {*UnixTime::date(start + 86'400), "V", "", 100, 400},
                   {*UnixTime::date(start + 2 * 86'400), "V", "", 1'000'100, 100}},
                  500'000.0},
        TrendCase{"NewestFirstInput", {sample(86'400, 2), sample(43'200, 1), sample(0, 0)}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pelx
