/*
 * Checks platform::passesThroughLink against a real folder tree holding three symbolic links. Two
 * of them lie below the base and one leads to the base, so the table separates links met on the
 * way down from a link in the base path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Platform/Files/LinkedFolder.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(LinkedFolderTest, FindsALinkAnywhereAfterTheBaseButNeverInTheBase) {
    test::TempDir root;
    const std::string base = root.makeDir("home");
    root.makeDir("home/a/b/c");
    root.makeDir("other/b");
    ASSERT_EQ(::symlink((root.path() + "/other").c_str(), (base + "/linked").c_str()), 0);
    ASSERT_EQ(::symlink((root.path() + "/other/b").c_str(), (base + "/a/lb").c_str()), 0);
    ASSERT_EQ(::symlink(base.c_str(), (root.path() + "/homeLink").c_str()), 0);
    struct Case {
        std::string base;
        std::string folder;
        bool expected;
    };
    // "/a/missing/lb" gives false, yet "/a/lb/deeper" gives true, because there the link comes
    // before the absent part. base + "x/linked" only shares leading text with the base and does
    // not lie below it.
    const Case cases[] = {
        {base, base + "/a/b/c", false},
        {base, base + "/linked", true},
        {base, base + "/linked/b", true},
        {base, base + "/a/lb", true},
        {base, base + "/a/lb/deeper", true},
        {base, base + "/a/missing/lb", false},
        {base + "/", base + "//linked", true},
        {base, base, false},
        {base, base + "x/linked", false},
        // The base may itself be reached through a link; only what follows it counts.
        {root.path() + "/homeLink", root.path() + "/homeLink/a/b", false},
        {root.path() + "/homeLink", root.path() + "/homeLink/linked", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::passesThroughLink(c.base, c.folder), c.expected) << c.base << " : " << c.folder;
}

} // namespace
} // namespace pelx
