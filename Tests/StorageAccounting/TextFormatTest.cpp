/*
 * Runs formatText over a table of patterns, arguments and expected texts, with plain and numbered
 * placeholders and some that no argument can fill.
 */
#include <gtest/gtest.h>

#include <vector>

#include "StorageAccounting/TextFormat.h"
#include "Support/SavedLocalizer.h"

namespace pelx {
namespace {

struct FormatCase {
    const char* pattern;
    std::vector<TextArgument> arguments;
    const char* expected;
};

class TextFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatTest, FillsPlaceholdersWithoutReadingPastTheArguments) {
    const FormatCase& c = GetParam();
    const test::SavedLocalizer saved;
    // The locale is fixed because the expected 12,345,678,901 carries the grouping commas of
    // en_US.
    Localizer::setLocale("en_US");
    EXPECT_EQ(formatText(c.pattern, c.arguments), c.expected);
}

// A placeholder that cannot be filled stays in the text as written. Numbers count from 1, so %0$@
// is kept, and so is %9$@ when there is a single argument. A %d that meets a text argument inserts
// the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormatTest,
    ::testing::Values(FormatCase{"%@ to %@", {"1 MB", "2 MB"}, "1 MB to 2 MB"},
                      FormatCase{"%d files, %lld bytes", {3, 12345678901LL}, "3 files, 12,345,678,901 bytes"},
                      FormatCase{"100%% done", {1}, "100% done"},
                      FormatCase{"%2$@ before %1$@", {"a", "b"}, "b before a"},
                      FormatCase{"%@ and %@", {"only"}, "only and %@"},
                      FormatCase{"%s %n %x", {"x"}, "%s %n %x"}, FormatCase{"%d", {"text"}, "text"},
                      FormatCase{"%0$@ %9$@", {"a"}, "%0$@ %9$@"},
                      FormatCase{"trailing %", {"a"}, "trailing %"}));

} // namespace
} // namespace pelx
