#include <gtest/gtest.h>

#include "CleanupPlanner/TextOrder.h"

namespace pelx {
namespace {

TEST(TextOrderTest, ComparesScalarValuesAfterComposition) {
    EXPECT_TRUE(textLess("Org.y", "org.x"));
    EXPECT_FALSE(textLess("org.x", "Org.y"));
    // A decomposed "é" (e + U+0301) is compared as U+00E9 after composition, so it sorts after
    // "z" and not before "f" as its first scalar alone would.
    EXPECT_TRUE(textLess("z", "\xC3\xA9"));
    EXPECT_TRUE(textLess("z", "e\xCC\x81"));
    EXPECT_FALSE(textLess("e\xCC\x81", "f"));
}

} // namespace
} // namespace pelx
