/*
 * Pins the exact strings ByteFormat returns for sizes, durations, counts and dates. The locale is
 * not an argument: it is set through Localizer's static setter before the call, and the
 * table-driven tests switch it inside the loop, so a formatter kept from the previous locale shows
 * up as a mismatch. The fixture fixes ICU's default time zone for the date texts and holds a
 * SavedLocalizer so that one test's locale does not reach the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unicode/timezone.h>

#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "Support/SavedLocalizer.h"

namespace pelx {
namespace {

// ICU's separators: U+00A0 no-break space, U+202F narrow no-break space (Canadian French
// data puts the narrow one before "Po" only).
#define NBSP "\u00a0"
#define NNBSP "\u202f"

class ByteFormatTest : public ::testing::Test {
protected:
    // Without a fixed zone the expected hour, and near midnight the day, would depend on the
    // machine. adoptDefault takes ownership of the zone, so nothing is deleted here.
    static void SetUpTestSuite() { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC")); }

private:
    test::SavedLocalizer saved_;
};

struct ByteCase {
    int64_t bytes;
    const char* english;
    const char* french;
};

TEST_F(ByteFormatTest, ChoosesTheDecimalUnitAfterRoundingAndNeverShowsNegatives) {
    // The values sit on both sides of a unit change. 999'499 rounds to 999 kB, but 999'500 would
    // round to 1,000 kB and so becomes 1 MB. MB keeps one decimal, so 999'950'000 is the first to
    // reach 1 GB; GB keeps two, hence 999.995 GB reads 1 TB.
    const ByteCase cases[] = {
        {std::numeric_limits<int64_t>::min(), "Zero kB", "Zéro ko"},
        {-5, "Zero kB", "Zéro ko"},
        {0, "Zero kB", "Zéro ko"},
        {1, "1 byte", "1 octet"},
        {999, "999 bytes", "999 octets"},
        {1'000, "1 kB", "1 ko"},
        {1'499, "1 kB", "1 ko"},
        {1'500, "2 kB", "2 ko"},
        {999'499, "999 kB", "999 ko"},
        {999'500, "1 MB", "1 Mo"},
        {999'999, "1 MB", "1 Mo"},
        {1'250'000, "1.3 MB", "1,3 Mo"},
        {999'949'999, "999.9 MB", "999,9 Mo"},
        {999'950'000, "1 GB", "1 Go"},
        {1'234'567'890, "1.23 GB", "1,23 Go"},
        {999'995'000'000, "1 TB", "1 To"},
        {2'500'000'000'000'000, "2.5 PB", "2,5" NNBSP "Po"},
        {std::numeric_limits<int64_t>::max(), "9,223.37 PB", "9" NBSP "223,37" NNBSP "Po"},
    };
    for (const auto& c : cases) {
        Localizer::setLocale("en_US");
        EXPECT_EQ(ByteFormat::string(c.bytes), c.english) << c.bytes;
        Localizer::setLocale("fr_CA");
        EXPECT_EQ(ByteFormat::string(c.bytes), c.french) << c.bytes;
    }
}

TEST_F(ByteFormatTest, DurationsTakeTheLocalesDecimalsAndNeverReadZero) {
    // The limit is tested before rounding: 0.099 would round to 0.1 but still reads "< 0.1 s".
    // Negative values and NaN take the same text.
    const struct {
        double seconds;
        const char* english;
        const char* french;
    } cases[] = {
        {0.0, "< 0.1 s", "< 0,1 s"},
        {0.049, "< 0.1 s", "< 0,1 s"},
        {0.099, "< 0.1 s", "< 0,1 s"},
        {-1.0, "< 0.1 s", "< 0,1 s"},
        {std::numeric_limits<double>::quiet_NaN(), "< 0.1 s", "< 0,1 s"},
        {0.1, "0.1 s", "0,1 s"},
        {0.4, "0.4 s", "0,4 s"},
        {0.45, "0.5 s", "0,5 s"},
        {12.345, "12.3 s", "12,3 s"},
        {1234.5, "1,234.5 s", "1" NBSP "234,5 s"},
    };
    for (const auto& c : cases) {
        Localizer::setLocale("en_US");
        EXPECT_EQ(ByteFormat::seconds(c.seconds), c.english) << c.seconds;
        Localizer::setLocale("fr_CA");
        EXPECT_EQ(ByteFormat::seconds(c.seconds), c.french) << c.seconds;
    }
}

TEST_F(ByteFormatTest, CountsGroupDigitsByLocale) {
    Localizer::setLocale("en_US");
    EXPECT_EQ(ByteFormat::count(1'234'567), "1,234,567");
    EXPECT_EQ(ByteFormat::count(-42), "-42");
    Localizer::setLocale("fr_CA");
    EXPECT_EQ(ByteFormat::count(1'234'567), "1" NBSP "234" NBSP "567");
    Localizer::setLocale("de_DE");
    EXPECT_EQ(ByteFormat::count(1'234'567), "1.234.567");
}

TEST_F(ByteFormatTest, DatesAreAbbreviatedAndTimesShort) {
    // The 40 seconds are dropped, giving 5:46 and not 5:47. English puts the narrow space before
    // PM.
    const Date when = Date(std::chrono::seconds(1'797'443'200)); // 2026-12-16 17:46:40 UTC
    const struct {
        const char* locale;
        const char* date;
        const char* dateTime;
    } cases[] = {
        {"en_US", "Dec 16, 2026", "Dec 16, 2026, 5:46" NNBSP "PM"},
        {"fr_CA", "16 déc. 2026", "16 déc. 2026, 17 h 46"},
    };
    for (const auto& c : cases) {
        Localizer::setLocale(c.locale);
        EXPECT_EQ(ByteFormat::date(when), c.date) << c.locale;
        EXPECT_EQ(ByteFormat::dateTime(when), c.dateTime) << c.locale;
    }
}

} // namespace
} // namespace pelx
