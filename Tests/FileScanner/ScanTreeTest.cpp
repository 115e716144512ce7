#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileScanner/ScanTree.h"

namespace pelx {
namespace {

// Builds trees by hand, the way the scanner commits a folder: a folder's children are appended
// together, after the folder, with their names back to back.
class TreeBuilder {
public:
    explicit TreeBuilder(std::string rootPath)
        : tree(std::make_unique<ScanTree>(std::move(rootPath), 1, 4096, 65536)) {
        ScanNode root;
        root.flags = NodeFlags::directory;
        EXPECT_TRUE(tree->reserve(1, 0));
        tree->appendNode(root);
    }

    struct Entry {
        std::string name;
        NodeFlags flags;
        int64_t size = 0;
    };

    // Appends the children of `parent`; returns the index of the first one.
    int32_t add(int32_t parent, const std::vector<Entry>& entries) {
        EXPECT_TRUE(tree->reserve(entries.size(), 4096));
        const int32_t first = tree->count();
        for (const Entry& e : entries) {
            ScanNode n;
            n.nameOffset = tree->appendName(e.name);
            n.nameLength = static_cast<uint16_t>(e.name.size());
            n.flags = e.flags;
            n.parent = parent;
            n.logicalSize = n.allocatedSize = e.size;
            n.privateSize = e.flags.contains(NodeFlags::directory) ? 0 : e.size;
            n.fileCount =
                e.flags.intersects(NodeFlags{NodeFlags::directory, NodeFlags::symlink, NodeFlags::special})
                    ? 0
                    : 1;
            tree->appendNode(n);
        }
        ScanNode& p = tree->mutableNode(parent);
        p.childStart = first;
        p.childCount = static_cast<int32_t>(entries.size());
        return first;
    }

    // Sums every folder from its children, deepest first, as the scanner's roll-up does.
    void rollUp() {
        for (int32_t i = tree->count() - 1; i >= 0; --i) {
            ScanNode& n = tree->mutableNode(i);
            if (!n.flags.contains(NodeFlags::directory)) continue;
            n.logicalSize = n.allocatedSize = n.privateSize = 0;
            n.fileCount = 0;
            for (int32_t c : tree->children(i)) {
                const ScanNode& child = tree->mutableNode(c);
                n.fileCount += child.fileCount;
                if (child.flags.contains(NodeFlags::hardLinkDuplicate)) continue;
                n.logicalSize += child.logicalSize;
                n.allocatedSize += child.allocatedSize;
                if (child.privateSize > 0) n.privateSize += child.privateSize;
            }
        }
    }

    std::unique_ptr<ScanTree> tree;
};

const NodeFlags dir = NodeFlags::directory;
const NodeFlags file{};

TEST(ScanTreeTest, PathsAndNamesUnderTheFilesystemRoot) {
    TreeBuilder b("/");
    const int32_t apps = b.add(0, {{"Applications", dir}});
    const int32_t app = b.add(apps, {{"Mail.app", dir}});
    EXPECT_EQ(b.tree->path(apps), "/Applications");
    EXPECT_EQ(b.tree->path(app), "/Applications/Mail.app");
    EXPECT_EQ(b.tree->displayName(0), "/");
    EXPECT_EQ(b.tree->name(0), "/");
    EXPECT_EQ(b.tree->index("/Applications/Mail.app"), app);
}

TEST(ScanTreeTest, DisplayNameOfTheRootIsItsLastComponent) {
    for (const auto& [root, expected] :
         std::vector<std::pair<std::string, std::string>>{{"/home/ann/Projects", "Projects"},
                                                          {"/home/ann/Projects/", "Projects"},
                                                          {"relative", "relative"}}) {
        TreeBuilder b(root);
        EXPECT_EQ(b.tree->displayName(0), expected) << root;
    }
}

TEST(ScanTreeTest, FileExtensions) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".profile", ""},
        {"README", ""},
        {"x.", ""},
        {"a.b", "b"},
        {"movie.MP4", "mp4"},
        {"archive.tar.gz", "gz"},
        {"list.old copy", ""},
        {"my file.txt", "txt"},
        {"a.abcdefghijkl", "abcdefghijkl"},
        {"a.abcdefghijklm", ""},
        {"x", ""},
        {"PHOTO.ÉTÉ", "été"},
    };
    TreeBuilder b("/data");
    std::vector<TreeBuilder::Entry> entries;
    for (const auto& c : cases) entries.push_back({c.first, file});
    const int32_t first = b.add(0, entries);
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(b.tree->fileExtension(first + static_cast<int32_t>(k)), cases[k].second) << cases[k].first;
    EXPECT_EQ(b.tree->fileExtension(0), "");
}

TEST(ScanTreeTest, PathLookupIsExactAndStaysInsideTheRoot) {
    TreeBuilder b("/data");
    const int32_t docs = b.add(0, {{"Docs", dir}, {"caf\xC3\xA9", file}});
    const int32_t report = b.add(docs, {{"report.pdf", file}});
    struct Case {
        std::string path;
        std::optional<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"/data", 0},
        {"/data/", 0},
        {"/data//Docs///report.pdf/", report},
        {"/data/Docs/report.pdf", report},
        {"/data/docs/report.pdf", std::nullopt}, // letter case differs
        {"/data/cafe\xCC\x81", std::nullopt},    // decomposed form of the stored name
        {"/data2/Docs", std::nullopt},           // shares only a textual prefix
        {"/data/Docs/missing", std::nullopt},
        {"/data/Docs/report.pdf/deeper", std::nullopt}, // below a file
        {"/elsewhere", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(b.tree->index(c.path), c.expected) << c.path;
}

// A Linux name is any bytes. A Latin-1 "café" and a sibling literally named with U+FFFD look
// the same once repaired for display, but each keeps its own exact path.
TEST(ScanTreeTest, InvalidUtf8NamesKeepTheirExactBytes) {
    TreeBuilder b("/data");
    const std::string latin1 = "caf\xE9";
    const std::string replacement = "caf\xEF\xBF\xBD";
    const int32_t first = b.add(0, {{latin1, file}, {replacement, file}});
    EXPECT_EQ(b.tree->path(first), "/data/" + latin1);
    EXPECT_EQ(b.tree->path(first + 1), "/data/" + replacement);
    EXPECT_EQ(b.tree->displayPath(first), "/data/" + replacement);
    EXPECT_EQ(b.tree->name(first), replacement);
    EXPECT_EQ(b.tree->nameBytes(first), latin1);
    EXPECT_EQ(b.tree->index(b.tree->path(first)), first);
    EXPECT_EQ(b.tree->index(b.tree->path(first + 1)), first + 1);
}

TEST(ScanTreeTest, SortedChildrenAreLargestFirstStableAndSkipRemoved) {
    TreeBuilder b("/data");
    const int32_t first = b.add(0, {{"a", file, 10}, {"b", file, 30}, {"c", file, 10}, {"d", file, 50}});
    b.rollUp();
    EXPECT_EQ(b.tree->sortedChildren(0, SizeKind::allocated),
              (std::vector<int32_t>{first + 3, first + 1, first, first + 2}));
    b.tree->markRemoved(first + 3);
    EXPECT_EQ(b.tree->sortedChildren(0, SizeKind::logical),
              (std::vector<int32_t>{first + 1, first, first + 2}));
}

TEST(ScanTreeTest, AncestorsAndAncestry) {
    TreeBuilder b("/data");
    const int32_t a = b.add(0, {{"a", dir}, {"b", file}});
    const int32_t x = b.add(a, {{"x", dir}});
    const int32_t y = b.add(x, {{"y", file}});
    EXPECT_TRUE(b.tree->ancestors(0).empty());
    EXPECT_EQ(b.tree->ancestors(y), (std::vector<int32_t>{0, a, x}));
    EXPECT_FALSE(b.tree->isAncestor(y, y));
    EXPECT_FALSE(b.tree->isAncestor(a + 1, y));
    EXPECT_TRUE(b.tree->isAncestor(a, y));
    for (int32_t n = 1; n < b.tree->count(); ++n) EXPECT_TRUE(b.tree->isAncestor(0, n)) << n;
    EXPECT_EQ(b.tree->children(a + 1).size(), 0u);
}

TEST(ScanTreeTest, ForEachFileReportsOnlyFiles) {
    TreeBuilder b("/data");
    const int32_t first = b.add(0, {{"sub", dir},
                                    {"f1", file},
                                    {"link", NodeFlags::symlink},
                                    {"fifo", NodeFlags::special},
                                    {"gone", file}});
    const int32_t inner = b.add(first, {{"f2", file}, {"f3", file}});
    b.tree->markRemoved(first + 4);

    std::vector<int32_t> whole;
    b.tree->forEachFile(0, [&](int32_t i, const ScanNode&) { whole.push_back(i); });
    EXPECT_EQ(whole, (std::vector<int32_t>{first + 1, inner, inner + 1}));

    std::vector<int32_t> under;
    b.tree->forEachFile(first, [&](int32_t i, const ScanNode&) { under.push_back(i); });
    EXPECT_EQ(under, (std::vector<int32_t>{inner + 1, inner})); // depth first, later children first

    std::vector<int32_t> single;
    b.tree->forEachFile(first + 1, [&](int32_t i, const ScanNode&) { single.push_back(i); });
    EXPECT_EQ(single, std::vector<int32_t>{first + 1});
}

class MarkRemovedTest : public ::testing::Test {
protected:
    // /data { a { x(100), y(40), link(1, hard-link duplicate of x) }, b(7) }
    void SetUp() override {
        a = b.add(0, {{"a", dir}, {"b", file, 7}});
        x = b.add(a, {{"x", file, 100}, {"y", file, 40}, {"x2", NodeFlags::hardLinkDuplicate, 100}});
        b.rollUp();
    }
    ScanNode root() const { return (*b.tree)[0]; }

    TreeBuilder b{"/data"};
    int32_t a = 0, x = 0;
};

TEST_F(MarkRemovedTest, RollUpIsTheStartingPoint) {
    EXPECT_EQ(root().allocatedSize, 147);
    EXPECT_EQ(root().fileCount, 4u);
    EXPECT_EQ(root().privateSize, 147);
}

TEST_F(MarkRemovedTest, HardLinkDuplicateLowersOnlyTheFileCount) {
    b.tree->markRemoved(x + 2);
    EXPECT_EQ(root().allocatedSize, 147);
    EXPECT_EQ(root().logicalSize, 147);
    EXPECT_EQ(root().fileCount, 3u);
    EXPECT_EQ((*b.tree)[a].fileCount, 2u);
}

TEST_F(MarkRemovedTest, ChildThenParentSubtractsExactlyOnce) {
    b.tree->markRemoved(x);
    b.tree->markRemoved(x); // second time: no change
    EXPECT_EQ(root().allocatedSize, 47);
    b.tree->markRemoved(a);
    EXPECT_EQ(root().allocatedSize, 7);
    EXPECT_EQ(root().logicalSize, 7);
    EXPECT_EQ(root().privateSize, 7);
    EXPECT_EQ(root().fileCount, 1u);
    for (int32_t i = a; i < b.tree->count(); ++i) {
        EXPECT_EQ((*b.tree)[i].flags.contains(NodeFlags::removed), i != a + 1) << i;
    }
    EXPECT_FALSE((*b.tree)[a + 1].flags.contains(NodeFlags::removed));
}

TEST_F(MarkRemovedTest, RootAndNegativeIndicesAreIgnored) {
    b.tree->markRemoved(0);
    b.tree->markRemoved(-3);
    EXPECT_FALSE(root().flags.contains(NodeFlags::removed));
    EXPECT_EQ(root().allocatedSize, 147);
}

// Growing in place: nodes appended later never move the ones before, and the tree says no,
// without appending, once its reservation is used up.
TEST(ScanTreeTest, GrowsInPlaceAndRefusesPastItsReservation) {
    ScanTree tree("/data", 1, 1 << 16, 1 << 20);
    ASSERT_TRUE(tree.reserve(1, 0));
    tree.appendNode(ScanNode{});
    const ScanNode* first = &tree.mutableNode(0);
    for (int k = 1; k < (1 << 16); ++k) {
        ASSERT_TRUE(tree.reserve(1, 1)) << k;
        ScanNode n;
        n.nameOffset = tree.appendName("n");
        n.nameLength = 1;
        tree.appendNode(n);
    }
    EXPECT_EQ(&tree.mutableNode(0), first);
    EXPECT_EQ(tree.count(), 1 << 16);
    EXPECT_FALSE(tree.reserve(1, 0));
    EXPECT_FALSE(tree.reserve(0, (1 << 20)));
    EXPECT_EQ(tree.count(), 1 << 16);
}

TEST(NodeFlagsTest, SetOperations) {
    const NodeFlags a{NodeFlags::directory, NodeFlags::package};
    EXPECT_EQ(a.rawValue, 5);
    EXPECT_TRUE(a.contains(NodeFlags::package));
    EXPECT_FALSE(a.contains(NodeFlags{NodeFlags::package, NodeFlags::removed}));
    EXPECT_EQ((a | NodeFlags::removed).rawValue, 4101);
    EXPECT_EQ(a - NodeFlags::directory, NodeFlags(NodeFlags::package));
    EXPECT_EQ(a & NodeFlags::symlink, NodeFlags());
}

TEST(SizeKindTest, RawValues) {
    EXPECT_EQ(sizeKindFromRawValue("logical"), SizeKind::logical);
    EXPECT_EQ(sizeKindFromRawValue("allocated"), SizeKind::allocated);
    EXPECT_EQ(sizeKindFromRawValue("Allocated"), std::nullopt);
    EXPECT_EQ(rawValue(allSizeKinds[0]), "logical");
}

} // namespace
} // namespace pelx
