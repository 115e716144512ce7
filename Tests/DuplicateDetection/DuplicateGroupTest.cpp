/*
 * Checks how a group of equal files is sized, ordered and judged for shared storage, on records
 * built in memory, so the paths need not exist on disk. Two small builders feed the cases: one
 * makes a single file record, the other a group of bare copies whose fields a case may then
 * change. Sharing and recoverable space run through tables whose case name is printed on failure.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DuplicateDetection/DuplicateGroup.h"
#include "DuplicateDetection/DuplicateResult.h"
#include "DuplicateDetection/PathOrder.h"

namespace pelx {
namespace {

// The defaults describe a file that occupies nothing and has no other names. A private size of -1
// means unknown, while 0 is a measured value: no block is the file's own.
DuplicateFile file(std::string path, int64_t allocated = 0, int64_t privateSize = -1,
                   std::vector<std::string> links = {}) {
    DuplicateFile f;
    f.path = std::move(path);
    f.allocatedSize = allocated;
    f.privateSize = privateSize;
    f.hardLinkPaths = std::move(links);
    return f;
}

DuplicateGroup group(std::string digest, int64_t size, int copies) {
    DuplicateGroup g{.digest = std::move(digest), .logicalSize = size, .files = {}};
    for (int i = 0; i < copies; ++i) g.files.push_back(file("/f" + std::to_string(i)));
    return g;
}

TEST(DuplicateGroup, RedundantSizesAndResultOrder) {
    const DuplicateGroup three = group("a3", 1'000'000, 3);
    const DuplicateGroup two = group("0f", 5'000'000, 2);
    // The copies beyond the first are redundant: 1,000,000 x 2 here, and 5,000,000 x 1 for the
    // other group, 7,000,000 together.
    EXPECT_EQ(three.redundantLogical(), 2'000'000);
    EXPECT_EQ(DuplicateGroup{}.redundantLogical(), 0);

    DuplicateResult result;
    result.groups = {three, two};
    EXPECT_EQ(result.redundantLogical(), 7'000'000);
    // The larger redundant size goes first, although the other group has more copies.
    EXPECT_TRUE(DuplicateGroup::precedes(two, three));
    EXPECT_FALSE(DuplicateGroup::precedes(three, two));

    // Equal redundant sizes: the smaller digest first.
    EXPECT_TRUE(DuplicateGroup::precedes(group("0f", 10, 2), group("a3", 10, 2)));
    EXPECT_FALSE(DuplicateGroup::precedes(group("a3", 10, 2), group("0f", 10, 2)));
    EXPECT_EQ(DuplicateResult{}.redundantLogical(), 0);
}

TEST(DuplicateGroup, PathOrderIsComposedScalarOrder) {
    std::vector<std::string> paths{"/a/b", "/a/a", "/a/B"};
    std::ranges::sort(paths, pathPrecedes);
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/B", "/a/a", "/a/b"}));

    // "é" decomposed (e + U+0301) sorts as the composed U+00E9, after "f"; the raw bytes decide
    // only between two spellings of the same text.
    const std::string decomposed = "/e\xcc\x81";
    const std::string composed = "/\xc3\xa9";
    EXPECT_TRUE(pathPrecedes("/f", decomposed));
    EXPECT_EQ(pathOrderKey(decomposed), composed);
    // Both spellings have the same key, so exactly one direction must hold here, or a sort could
    // leave them in either order.
    EXPECT_NE(pathPrecedes(decomposed, composed), pathPrecedes(composed, decomposed));
    // Not UTF-8: the bytes are the key, unchanged.
    EXPECT_EQ(pathOrderKey("/\xff"), "/\xff");
}

TEST(DuplicateGroup, SharesStorage) {
    struct Case {
        const char* name;
        std::vector<uint64_t> clones;
        std::vector<bool> mayShare;
        bool expected;
    };
    // Two zero clone IDs prove nothing, but one file that may share blocks is enough for true.
    const Case cases[] = {
        {"same non-zero clone", {7, 7}, {false, false}, true},
        {"zero clones are not equal", {0, 0}, {false, false}, false},
        {"different clones", {7, 8}, {false, false}, false},
        {"may share blocks", {0, 0}, {false, true}, true},
    };
    for (const Case& c : cases) {
        DuplicateGroup g = group("00", 10, 2);
        for (size_t i = 0; i < 2; ++i) {
            g.files[i].cloneID = c.clones[i];
            g.files[i].mayShareBlocks = c.mayShare[i];
        }
        EXPECT_EQ(g.sharesStorage(), c.expected) << c.name;
    }
}

TEST(DuplicateGroup, RecoverableSpace) {
    struct Case {
        const char* name;
        std::vector<DuplicateFile> files;
        std::set<std::string> removing;
        RecoverableEstimate expected;
    };
    // The minimum adds up private sizes, capped at the allocated size, which also stands in for an
    // unknown one; the maximum adds up allocated sizes. Two files give 0 + 1024 = 1024 and 8192 +
    // 4096 = 12288. A file with a hard link outside the removed set adds nothing, since its blocks
    // stay in use under the other name.
    const Case cases[] = {
        {"private size unknown", {file("/a", 8192, -1), file("/b", 8192)}, {"/a"}, {8192, 8192}},
        {"private part", {file("/a", 8192, 4096), file("/b", 8192)}, {"/a"}, {4096, 8192}},
        {"private above allocated", {file("/a", 8192, 16384), file("/b", 8192)}, {"/a"}, {8192, 8192}},
        {"hard-linked copy frees nothing", {file("/a", 8192, -1, {"/c"}), file("/b", 8192)}, {"/a"}, {0, 0}},
        {"two files add up", {file("/a", 8192, 0), file("/b", 4096, 1024)}, {"/a", "/b"}, {1024, 12288}},
        {"paths outside the group", {file("/a", 8192), file("/b", 8192)}, {"/x"}, {0, 0}},
        {"empty set", {file("/a", 8192), file("/b", 8192)}, {}, {0, 0}},
        {"no files", {}, {"/a"}, {0, 0}},
    };
    for (const Case& c : cases) {
        const DuplicateGroup g{.digest = "00", .logicalSize = 8192, .files = c.files};
        const RecoverableEstimate estimate = g.recoverable(c.removing);
        EXPECT_EQ(estimate.minimum, c.expected.minimum) << c.name;
        EXPECT_EQ(estimate.maximum, c.expected.maximum) << c.name;
    }
}

} // namespace
} // namespace pelx
