#include <gtest/gtest.h>

#include "CleanupPlanner/PathText.h"
#include "CleanupPlanner/TextOrder.h"

namespace pelx {
namespace {

TEST(PathTextTest, ExtensionIsTheTextAfterTheLastDotOfTheName) {
    struct Case {
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"a.tar.gz", "gz", "a.tar"},   {"Tool-2.1", "1", "Tool-2"},  {"Tool", "", "Tool"},
        {"Setup.PKG", "PKG", "Setup"}, {".profile", "", ".profile"}, {"trailing.", "", "trailing."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathExtension(c.name), c.extension) << c.name;
        EXPECT_EQ(deletingPathExtension(c.name), c.withoutExtension) << c.name;
    }
}

TEST(PathTextTest, StandardisedPathResolvesDotsAndSlashesAsText) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/", "/tmp"}, {"//tmp//x/./y/", "/tmp/x/y"}, {"/a/b/../c", "/a/c"}, {"/..", "/"}, {"/", "/"},
    };
    for (const auto& [path, standard] : cases) EXPECT_EQ(standardizedPath(path), standard) << path;
}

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
