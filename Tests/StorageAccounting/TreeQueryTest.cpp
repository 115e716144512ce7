#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "StorageAccounting/MinHeap.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx {
namespace {

// One entry of a tree written by hand: a folder when it has children or the directory flag.
struct Spec {
    std::string name;
    int64_t allocated = 0;
    NodeFlags flags{};
    std::vector<Spec> children{};
    int64_t modified = 2000;
    int64_t logical = -1; // -1: same as allocated
};

Spec folder(std::string name, std::vector<Spec> children, NodeFlags extra = {}) {
    return Spec{std::move(name), 0, NodeFlags::directory | extra, std::move(children)};
}

// Lays a spec out as the scanner does (a folder's children contiguous, after it) and rolls the
// sizes up, hard-link duplicates counted once.
std::unique_ptr<ScanTree> build(const Spec& root) {
    auto tree = std::make_unique<ScanTree>("/r", 1, 1 << 16, 1 << 20);
    const auto nodeOf = [&](const Spec& s, int32_t parent) {
        ScanNode n;
        n.flags = s.children.empty() ? s.flags : s.flags | NodeFlags::directory;
        n.parent = parent;
        n.allocatedSize = s.allocated;
        n.logicalSize = s.logical < 0 ? s.allocated : s.logical;
        n.modified = s.modified;
        n.fileCount =
            n.flags.intersects(NodeFlags{NodeFlags::directory, NodeFlags::symlink, NodeFlags::special}) ? 0
                                                                                                        : 1;
        if (!s.name.empty()) {
            n.nameOffset = tree->appendName(s.name);
            n.nameLength = static_cast<uint16_t>(s.name.size());
        }
        return tree->appendNode(n);
    };
    EXPECT_TRUE(tree->reserve(1, 0));
    std::queue<std::pair<const Spec*, int32_t>> pending;
    pending.push({&root, nodeOf(Spec{"", 0, root.flags | NodeFlags::directory}, -1)});
    while (!pending.empty()) {
        const auto [spec, index] = pending.front();
        pending.pop();
        if (spec->children.empty()) continue;
        size_t nameBytes = 0;
        for (const Spec& c : spec->children) nameBytes += c.name.size();
        EXPECT_TRUE(tree->reserve(spec->children.size(), nameBytes));
        tree->mutableNode(index).childStart = tree->count();
        tree->mutableNode(index).childCount = static_cast<int32_t>(spec->children.size());
        for (const Spec& c : spec->children) pending.push({&c, nodeOf(c, index)});
    }
    for (int32_t i = tree->count() - 1; i > 0; --i) {
        const ScanNode n = (*tree)[i];
        ScanNode& parent = tree->mutableNode(n.parent);
        parent.fileCount += n.fileCount;
        if (n.flags.contains(NodeFlags::hardLinkDuplicate)) continue;
        parent.logicalSize += n.logicalSize;
        parent.allocatedSize += n.allocatedSize;
    }
    return tree;
}

Date at(int64_t seconds) { return Date(std::chrono::seconds(seconds)); }

class TreeQueryTest : public ::testing::Test {
protected:
    static constexpr int64_t gigabyte = 1'000'000'000;

    TreeQueryTest() {
        tree = build(folder(
            "", {Spec{"big.mp4", 5000, {}, {}, 1000, 4900}, Spec{"Photo.JPG", 3000, {}, {}, 1010},
                 Spec{"notes.txt", 100},
                 folder("Foo.app",
                        {folder("Contents", {Spec{"main.swift", 8000},
                                             folder("Resources", {folder("en.lproj", {Spec{"x.strings", 50}}),
                                                                  folder("Help.rtfd", {Spec{"page.txt", 70}},
                                                                         NodeFlags::package)})})},
                        NodeFlags::package),
                 folder("Thing.bundle", {Spec{"pic.png", 400}}, NodeFlags::package),
                 folder("Doc.pages", {Spec{"preview.jpg", 60}}, NodeFlags::package),
                 folder("sub", {Spec{"a.zip", 2000}, Spec{"link1.iso", gigabyte, NodeFlags::hardLinked},
                                Spec{"link2.iso", gigabyte,
                                     NodeFlags{NodeFlags::hardLinked, NodeFlags::hardLinkDuplicate}},
                                folder("inner", {Spec{"Song Ärger.mp3", 700}}),
                                Spec{"l", 10, NodeFlags::symlink}, Spec{"fifo", 0, NodeFlags::special}})}));
    }

    int32_t node(const std::string& relative) const {
        const auto i = tree->index("/r/" + relative);
        EXPECT_TRUE(i) << relative;
        return i.value_or(-1);
    }

    std::vector<std::string> names(const std::vector<FileHit>& hits) const {
        std::vector<std::string> out;
        for (const FileHit& h : hits) out.push_back(tree->name(h.node));
        return out;
    }

    std::unique_ptr<ScanTree> tree;
};

TEST(MinHeapTest, KeepsTheLargestAndTheEarliestAmongEqualSizes) {
    struct Case {
        int limit;
        std::vector<FileHit> inserted;
        std::vector<FileHit> expected;
    };
    const Case cases[] = {
        {3, {{4, 10}, {5, 10}, {6, 10}, {7, 10}}, {{4, 10}, {5, 10}, {6, 10}}},
        {2, {{1, 5}, {2, 9}, {3, 7}, {4, 9}}, {{2, 9}, {4, 9}}},
        {3, {{9, 1}, {8, 2}, {7, 3}, {6, 4}, {5, 5}}, {{5, 5}, {6, 4}, {7, 3}}},
        {0, {{3, 1}, {2, 1}, {1, 2}}, {{1, 2}}},
        {-4, {{3, 7}}, {{3, 7}}},
        {5, {{3, 2}, {1, 2}, {2, 8}}, {{2, 8}, {1, 2}, {3, 2}}},
        {4,
         {{1, 6}, {2, 1}, {3, 6}, {4, 1}, {5, 3}, {6, 6}, {7, 0}, {8, 7}},
         {{8, 7}, {1, 6}, {3, 6}, {6, 6}}},
    };
    for (const Case& c : cases) {
        MinHeap heap(static_cast<size_t>(std::max(c.limit, 1)));
        for (const FileHit& h : c.inserted) heap.insert(h);
        EXPECT_EQ(heap.sortedDescending(), c.expected) << "limit " << c.limit;
        for (size_t k = 1; k < heap.hits().size(); ++k)
            EXPECT_LE(heap.hits()[(k - 1) / 2].size, heap.hits()[k].size) << "heap order, limit " << c.limit;
    }
}

TEST(TreeQueryEdgeTest, EqualFilesAtTheCutOffKeepTheFirstVisited) {
    const auto tree = build(folder("", {Spec{"a", 1}, Spec{"b", 1}, Spec{"c", 1}, Spec{"d", 10},
                                        Spec{"e", 10}, Spec{"f", 10}, Spec{"g", 10}}));
    const std::vector<FileHit> hits = TreeQuery::largestFiles(*tree, FileFilter(), 3);
    EXPECT_EQ(hits, (std::vector<FileHit>{{4, 10}, {5, 10}, {6, 10}}));
}

TEST(TreeQueryEdgeTest, EmptyTreeAndEmptySubtreeGiveEmptyResults) {
    const ScanTree empty("/e", 1, 1024, 4096);
    EXPECT_TRUE(TreeQuery::packageMembership(empty).empty());
    const auto tree = build(folder("", {folder("none", {Spec{"only-link", 5, NodeFlags::symlink}})}));
    EXPECT_TRUE(TreeQuery::largestFiles(*tree, FileFilter(), 10).empty());
    EXPECT_TRUE(TreeQuery::categories(*tree, 0).empty());
    EXPECT_TRUE(TreeQuery::largestFolders(*tree, 1, 0, 10).empty());
}

TEST_F(TreeQueryTest, LargestFilesAppliesEachFilter) {
    struct Case {
        const char* what;
        FileFilter filter;
        int limit;
        std::vector<std::string> expected;
    };
    const int32_t sub = node("sub");
    const auto with = [](auto change) {
        FileFilter f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"defaults: no package insides, hard links each, no links or specials",
         FileFilter(),
         10,
         {"link1.iso", "link2.iso", "big.mp4", "Photo.JPG", "a.zip", "Song Ärger.mp3", "notes.txt"}},
        {"limit", FileFilter(), 2, {"link1.iso", "link2.iso"}},
        {"minimum equal to maximum",
         with([](FileFilter& f) { f.minimumSize = f.maximumSize = 3000; }),
         10,
         {"Photo.JPG"}},
        {"size range inclusive",
         with([](FileFilter& f) {
             f.minimumSize = 700;
             f.maximumSize = 5000;
         }),
         10,
         {"big.mp4", "Photo.JPG", "a.zip", "Song Ärger.mp3"}},
        {"modified after is inclusive",
         with([](FileFilter& f) {
             f.modifiedAfter = at(1010);
             f.modifiedBefore = at(1011);
         }),
         10,
         {"Photo.JPG"}},
        {"modified before is strict",
         with([](FileFilter& f) { f.modifiedBefore = at(1010); }),
         10,
         {"big.mp4"}},
        {"dates truncate to whole seconds",
         with([](FileFilter& f) {
             f.modifiedAfter = at(1010) + std::chrono::milliseconds(900);
             f.modifiedBefore = at(1011) + std::chrono::milliseconds(900);
         }),
         10,
         {"Photo.JPG"}},
        {"extension set",
         with([](FileFilter& f) {
             f.extensions = {"jpg", "txt"};
         }),
         10,
         {"Photo.JPG", "notes.txt"}},
        {"categories",
         with([](FileFilter& f) {
             f.categories = {FileCategory::video, FileCategory::audio};
         }),
         10,
         {"big.mp4", "Song Ärger.mp3"}},
        {"extension and category both",
         with([](FileFilter& f) {
             f.extensions = {"mp4", "zip"};
             f.categories = {FileCategory::video};
         }),
         10,
         {"big.mp4"}},
        {"name case-insensitive",
         with([](FileFilter& f) { f.nameContains = "äRG"; }),
         10,
         {"Song Ärger.mp3"}},
        {"under a subtree",
         with([&](FileFilter& f) { f.under = sub; }),
         10,
         {"link1.iso", "link2.iso", "a.zip", "Song Ärger.mp3"}},
        {"logical size ranks and reports",
         with([](FileFilter& f) {
             f.sizeKind = SizeKind::logical;
             f.minimumSize = 4900;
             f.maximumSize = 4900;
         }),
         10,
         {"big.mp4"}},
        {"package contents included",
         with([](FileFilter& f) {
             f.includePackageContents = true;
             f.maximumSize = 8000;
         }),
         3,
         {"main.swift", "big.mp4", "Photo.JPG"}},
        {"inside packages only when asked",
         with([](FileFilter& f) {
             f.extensions = {"png", "strings"};
         }),
         10,
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(TreeQuery::largestFiles(*tree, c.filter, c.limit)), c.expected) << c.what;
}

TEST_F(TreeQueryTest, LargestFilesReportsTheRankedSize) {
    FileFilter logical;
    logical.sizeKind = SizeKind::logical;
    logical.extensions = {"mp4"};
    const std::vector<FileHit> hits = TreeQuery::largestFiles(*tree, logical, 5);
    EXPECT_EQ(hits, (std::vector<FileHit>{{node("big.mp4"), 4900}}));
}

TEST_F(TreeQueryTest, LargestFilesNeverReturnsPackageFoldersOrRemovedFiles) {
    FileFilter all;
    all.includePackageContents = true;
    tree->markRemoved(node("sub"));
    const std::vector<std::string> found = names(TreeQuery::largestFiles(*tree, all, 100));
    EXPECT_EQ(found, (std::vector<std::string>{"main.swift", "big.mp4", "Photo.JPG", "pic.png", "notes.txt",
                                               "page.txt", "preview.jpg", "x.strings"}));
}

TEST_F(TreeQueryTest, LargestFoldersStopAtPackagesAndRemovedFoldersAndSkipTheStart) {
    struct Case {
        const char* what;
        std::string under;
        int64_t minimum;
        int limit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"root", "", 0, 10, {"sub", "Foo.app", "inner", "Thing.bundle", "Doc.pages"}},
        {"minimum size", "", 8120, 10, {"sub", "Foo.app"}},
        {"limit", "", 0, 1, {"sub"}},
        {"under a package", "Foo.app", 0, 10, {}},
        {"under a plain folder", "sub", 0, 10, {"inner"}},
        {"start node is never its own result", "sub/inner", 0, 10, {}},
    };
    for (const Case& c : cases) {
        const int32_t start = c.under.empty() ? 0 : node(c.under);
        EXPECT_EQ(names(TreeQuery::largestFolders(*tree, start, c.minimum, c.limit)), c.expected) << c.what;
    }
    const std::vector<FileHit> top = TreeQuery::largestFolders(*tree, 0, 0, 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].size, gigabyte + 2710); // the duplicate link is counted once
    tree->markRemoved(node("sub"));
    EXPECT_EQ(names(TreeQuery::largestFolders(*tree, 0, 0, 10)),
              (std::vector<std::string>{"Foo.app", "Thing.bundle", "Doc.pages"}));
}

TEST_F(TreeQueryTest, CategoriesFollowTheApplicationBundleAroundAnyFile) {
    const std::vector<CategoryTotal> totals = TreeQuery::categories(*tree, 0);
    const std::vector<CategoryTotal> expected = {
        {FileCategory::diskImage, gigabyte, gigabyte, 1},
        {FileCategory::application, 8120, 8120, 3}, // main.swift, en.lproj/x.strings, Help.rtfd/page.txt
        {FileCategory::video, 4900, 5000, 1},
        {FileCategory::image, 3000, 3000, 1},
        {FileCategory::archive, 2000, 2000, 1},
        {FileCategory::audio, 700, 700, 1},
        {FileCategory::other, 400, 400, 1},    // pic.png inside Thing.bundle
        {FileCategory::document, 160, 160, 2}, // notes.txt and Doc.pages/preview.jpg
    };
    EXPECT_EQ(totals, expected);
}

TEST_F(TreeQueryTest, CategoriesUnderASubtreeAndInsideAPackage) {
    EXPECT_EQ(TreeQuery::categories(*tree, node("Foo.app/Contents/Resources")),
              (std::vector<CategoryTotal>{{FileCategory::application, 120, 120, 2}}));
    EXPECT_EQ(TreeQuery::categories(*tree, node("Doc.pages")),
              (std::vector<CategoryTotal>{{FileCategory::document, 60, 60, 1}}));
    tree->markRemoved(node("sub/inner"));
    EXPECT_EQ(TreeQuery::categories(*tree, node("sub")),
              (std::vector<CategoryTotal>{{FileCategory::diskImage, gigabyte, gigabyte, 1},
                                          {FileCategory::archive, 2000, 2000, 1}}));
}

TEST_F(TreeQueryTest, InnermostPackageDecidesOutsideApplicationBundles) {
    const auto nested = build(
        folder("", {folder("Doc.pages", {folder("Clip.mov", {Spec{"data.bin", 10}}, NodeFlags::package)},
                           NodeFlags::package),
                    folder("Kit.bundle", {folder("Tool.app", {Spec{"run.sh", 20}}, NodeFlags::package)},
                           NodeFlags::package)}));
    EXPECT_EQ(TreeQuery::categories(*nested, 0),
              (std::vector<CategoryTotal>{{FileCategory::application, 20, 20, 1},
                                          {FileCategory::video, 10, 10, 1}}));
}

TEST_F(TreeQueryTest, PackageMembershipMarksOnlyWhatLiesBelowAPackage) {
    const std::vector<bool> inside = TreeQuery::packageMembership(*tree);
    ASSERT_EQ(inside.size(), static_cast<size_t>(tree->count()));
    struct Case {
        const char* path;
        bool inside;
    };
    const Case cases[] = {{"Foo.app", false},
                          {"Foo.app/Contents", true},
                          {"Foo.app/Contents/Resources/Help.rtfd", true},
                          {"Foo.app/Contents/Resources/Help.rtfd/page.txt", true},
                          {"Thing.bundle/pic.png", true},
                          {"sub", false},
                          {"sub/inner/Song Ärger.mp3", false}};
    EXPECT_FALSE(inside[0]);
    for (const Case& c : cases) EXPECT_EQ(inside[node(c.path)], c.inside) << c.path;
}

TEST(TreeQueryPackageRootTest, ARootThatIsAPackageHoldsItsContents) {
    const auto tree = build(Spec{"", 0, NodeFlags::package, {Spec{"inside.mp4", 10}}});
    EXPECT_TRUE(TreeQuery::packageMembership(*tree)[1]);
    EXPECT_TRUE(TreeQuery::largestFiles(*tree, FileFilter(), 5).empty());
}

} // namespace
} // namespace pelx
