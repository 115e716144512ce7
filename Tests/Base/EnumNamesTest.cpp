#include "Base/EnumNames.h"

#include <gtest/gtest.h>

namespace pelx {
namespace {

enum class Shade { light = 3, dark = 1, unlisted = 7 };

constexpr EnumNames<Shade, 2> shadeNames{{{Shade::light, "light"}, {Shade::dark, "dark"}}};

// The table answers at compile time, so a constant can be built from it.
static_assert(shadeNames.value("dark") == Shade::dark);

TEST(EnumNamesTest, MapsListedCasesBothWaysAndNothingElse) {
    EXPECT_EQ(shadeNames.name(Shade::light), "light");
    EXPECT_EQ(shadeNames.name(Shade::dark), "dark");
    EXPECT_EQ(shadeNames.name(Shade::unlisted), "");
    EXPECT_EQ(shadeNames.value("light"), Shade::light);
    for (const char* text : {"Light", "light ", "", "unlisted"})
        EXPECT_EQ(shadeNames.value(text), std::nullopt) << text;
    EXPECT_EQ(shadeNames.values(), (std::array{Shade::light, Shade::dark}));
}

} // namespace
} // namespace pelx
