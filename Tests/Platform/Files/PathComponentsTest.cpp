/*
 * Checks the path helpers, which work on the text of a path. Each test runs a table of inputs and
 * expected results, and the failure message carries the input that failed. The containment table
 * also shows how the optional RootFolder argument changes the meaning of "/".
 */
#include <gtest/gtest.h>

#include "Platform/Files/PathComponents.h"

namespace pelx {
namespace {

TEST(PathComponentsTest, ExtensionIsTheTextAfterTheLastDotOfTheName) {
    struct Case {
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };
    // A dot splits a name only with text on both sides of it, so ".profile" and "trailing." have
    // no extension and come back whole.
    const Case cases[] = {
        {"a.tar.gz", "gz", "a.tar"},   {"Tool-2.1", "1", "Tool-2"},  {"Tool", "", "Tool"},
        {"Setup.PKG", "PKG", "Setup"}, {".profile", "", ".profile"}, {"trailing.", "", "trailing."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathExtension(c.name), c.extension) << c.name;
        EXPECT_EQ(deletingPathExtension(c.name), c.withoutExtension) << c.name;
    }
}

TEST(PathComponentsTest, StandardisedPathResolvesDotsAndSlashesAsText) {
    // Nothing can lie above the root, so "/.." becomes "/". In "/a/b/../c" the ".." removes "b"
    // and leaves "/a/c".
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/", "/tmp"}, {"//tmp//x/./y/", "/tmp/x/y"}, {"/a/b/../c", "/a/c"}, {"/..", "/"}, {"/", "/"},
    };
    for (const auto& [path, standard] : cases) EXPECT_EQ(standardizedPath(path), standard) << path;
}

TEST(PathComponentsTest, LastComponentAndParentIgnoreTrailingSlashes) {
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        std::vector<std::string> components;
    };
    // A bare name has an empty parent, while "/a" has "/". The root is its own last component and
    // its own parent but has no components. The byte \xff is not valid UTF-8 and must come through
    // unchanged.
    const Case cases[] = {
        {"/a/b", "b", "/a", {"a", "b"}},
        {"/a/b//", "b", "/a", {"a", "b"}},
        {"/a", "a", "/", {"a"}},
        {"/", "/", "/", {}},
        {"//", "/", "/", {}},
        {"name", "name", "", {"name"}},
        {"name/", "name", "", {"name"}},
        {"a//b", "b", "a", {"a", "b"}},
        {"", "", "", {}},
        {"/a/\xff", "\xff", "/a", {"a", "\xff"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(pathComponents(c.path), c.components) << c.path;
    }
}

TEST(PathComponentsTest, ContainmentComparesWholeComponentsAndReadsTheRootAsAsked) {
    struct Case {
        const char* path;
        const char* folder;
        bool atOrUnder;        // root read literally
        bool atOrUnderAnyRoot; // "/" holds every path
        bool strictlyUnder;    // root read literally
        bool strictlyUnderAnyRoot;
    };
    // A trailing slash on the path counts, so "/a/" is strictly under "/a", but one on the folder
    // changes nothing. "relative/a" is outside "/" even when the root holds every path.
    const Case cases[] = {
        {"/a/b", "/a", true, true, true, true},        {"/a/b/c", "/a", true, true, true, true},
        {"/a", "/a", true, true, false, false},        {"/a/", "/a", true, true, true, true},
        {"/a/b", "/a/", true, true, true, true},       {"/a", "/a/", true, true, false, false},
        {"/a/bc", "/a/b", false, false, false, false}, {"/a/b", "/a/bc", false, false, false, false},
        {"/a", "/a/b", false, false, false, false},    {"/b/a", "/a", false, false, false, false},
        {"/a", "/", false, true, false, true},         {"/", "/", true, true, false, false},
        {"/a", "//", false, true, false, true},        {"relative/a", "/", false, false, false, false},
        {"", "/a", false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.path) + " in " + c.folder;
        EXPECT_EQ(isAtOrUnder(c.path, c.folder), c.atOrUnder) << label;
        EXPECT_EQ(isAtOrUnder(c.path, c.folder, RootFolder::holdsEveryPath), c.atOrUnderAnyRoot) << label;
        EXPECT_EQ(isStrictlyUnder(c.path, c.folder), c.strictlyUnder) << label;
        EXPECT_EQ(isStrictlyUnder(c.path, c.folder, RootFolder::holdsEveryPath), c.strictlyUnderAnyRoot)
            << label;
    }
}

} // namespace
} // namespace pelx
