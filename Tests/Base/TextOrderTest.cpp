#include <gtest/gtest.h>

#include "Base/TextOrder.h"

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

TEST(TextOrderTest, InvalidBytesCompareAsRepairedAndEqualTextsByBytes) {
    EXPECT_EQ(composedText("e\xCC\x81"), "\xC3\xA9");
    EXPECT_EQ(composedText("a\xff"), "a\xEF\xBF\xBD");
    EXPECT_EQ(composedText("Plain"), "Plain");
    // U+FFFD sorts after "é"; two repairs that are equal fall back to their bytes.
    EXPECT_TRUE(textLess("\xC3\xA9", "\xff"));
    EXPECT_FALSE(textLess("\xff", "\xC3\xA9"));
    EXPECT_TRUE(textLess("\xfe", "\xff"));
    EXPECT_FALSE(textLess("\xff", "\xfe"));
    // Equal after composition: still a strict, total order.
    EXPECT_NE(textLess("e\xCC\x81", "\xC3\xA9"), textLess("\xC3\xA9", "e\xCC\x81"));
}

} // namespace
} // namespace pelx
