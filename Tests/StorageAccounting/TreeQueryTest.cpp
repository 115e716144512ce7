/*
 * Checks the queries that rank files and folders and total up categories over a scanned tree.
 * Trees are described as nested TreeShape values, built under the path /r, and queried through the
 * static functions of TreeQuery; the hits carry node indices, which the helpers turn back into
 * names for comparison. One fixture holds packages, hard links and special files, the other holds
 * application stores and trashes that a query must leave out. Several tests mark nodes as removed
 * halfway and query the same tree again, so the order of steps inside them matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "StorageAccounting/MinHeap.h"
#include "StorageAccounting/TreeQuery.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using test::TreeShape;

// Entries are modified at 2000 unless a case says otherwise.
TreeShape file(std::string name, int64_t allocated, NodeFlags flags = {}, int64_t modified = 2000,
               int64_t logical = -1) {
    TreeShape shape = TreeShape::file(std::move(name), allocated, flags);
    shape.modified = modified;
    // With the default of -1 the logical size ends up equal to the allocated one, as the category
    // totals below show: Photo.JPG counts 3000 for both, while big.mp4 states 4900 against 5000.
    shape.logical = logical;
    return shape;
}

TreeShape folder(std::string name, std::vector<TreeShape> children, NodeFlags extra = {}) {
    TreeShape shape = TreeShape::folder(std::move(name), std::move(children), extra);
    shape.modified = 2000;
    return shape;
}

// The root is placed at /r, so the paths that node() looks up and the places given to the filters
// start with it.
std::unique_ptr<ScanTree> build(const TreeShape& root) { return test::buildTree(root, "/r"); }

Date at(int64_t seconds) { return Date(std::chrono::seconds(seconds)); }

class TreeQueryTest : public ::testing::Test {
protected:
    static constexpr int64_t gigabyte = 1'000'000'000;

    TreeQueryTest() {
        // The sizes are chosen so that expected orders and sums can be worked out by hand. Foo.app
        // holds 8000 + 50 + 70 = 8120 bytes, with the package Help.rtfd nested inside it. The two
        // links in sub stand for the same gigabyte, and the second is flagged as the duplicate so
        // that sums take it once.
        tree = build(folder(
            "",
            {file("big.mp4", 5000, {}, 1000, 4900), file("Photo.JPG", 3000, {}, 1010), file("notes.txt", 100),
             folder("Foo.app",
                    {folder("Contents", {file("main.swift", 8000),
                                         folder("Resources", {folder("en.lproj", {file("x.strings", 50)}),
                                                              folder("Help.rtfd", {file("page.txt", 70)},
                                                                     NodeFlags::package)})})},
                    NodeFlags::package),
             folder("Thing.bundle", {file("pic.png", 400)}, NodeFlags::package),
             folder("Doc.pages", {file("preview.jpg", 60)}, NodeFlags::package),
             folder("sub", {file("a.zip", 2000), file("link1.iso", gigabyte, NodeFlags::hardLinked),
                            file("link2.iso", gigabyte,
                                 NodeFlags{NodeFlags::hardLinked, NodeFlags::hardLinkDuplicate}),
                            folder("inner", {file("Song Ärger.mp3", 700)}), file("l", 10, NodeFlags::symlink),
                            file("fifo", 0, NodeFlags::special)})}));
    }

    // A wrong path is recorded as a failure and gives -1, since the fatal ASSERT macros cannot be
    // used in a function that returns a value.
    int32_t node(const std::string& relative) const {
        const auto i = tree->index("/r/" + relative);
        EXPECT_TRUE(i) << relative;
        return i.value_or(-1);
    }

    // Keeps the order of the hits, so comparing the names also checks the ranking.
    std::vector<std::string> names(const std::vector<FileHit>& hits) const {
        std::vector<std::string> out;
        for (const FileHit& h : hits) out.push_back(tree->name(h.node));
        return out;
    }

    std::unique_ptr<ScanTree> tree;
};

// Inserts hits one at a time and compares what is kept. With limit 2 and sizes 5, 9, 7, 9, the 7
// pushes out the 5 and the second 9 pushes out the 7. At the cut-off an equal size does not
// displace an earlier one, so node 7 is dropped in the first case. In the sorted result equal
// sizes are listed by ascending node, even when node 3 was inserted before node 1.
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
        // Limits of 0 and -4 are raised to 1 before the cast; cast directly, -4 would become a
        // huge unsigned capacity.
        MinHeap heap(static_cast<size_t>(std::max(c.limit, 1)));
        for (const FileHit& h : c.inserted) heap.insert(h);
        EXPECT_EQ(heap.sortedDescending(), c.expected) << "limit " << c.limit;
        // The parent of slot k is (k - 1) / 2 and must not be larger than its child, which keeps
        // the smallest kept hit at the front. The check runs after sortedDescending(), so sorting
        // must leave the heap itself in order.
        for (size_t k = 1; k < heap.hits().size(); ++k)
            EXPECT_LE(heap.hits()[(k - 1) / 2].size, heap.hits()[k].size) << "heap order, limit " << c.limit;
    }
}

TEST(TreeQueryEdgeTest, EqualFilesAtTheCutOffKeepTheFirstVisited) {
    const auto tree = build(folder("", {file("a", 1), file("b", 1), file("c", 1), file("d", 10),
                                        file("e", 10), file("f", 10), file("g", 10)}));
    // The root is node 0 and the files follow as 1 to 7, so d to g are nodes 4 to 7. Four files of
    // size 10 compete for three places and the last visited, g, loses.
    const std::vector<FileHit> hits = TreeQuery::largestFiles(*tree, FileFilter(), 3);
    EXPECT_EQ(hits, (std::vector<FileHit>{{4, 10}, {5, 10}, {6, 10}}));
}

TEST(TreeQueryEdgeTest, EmptyTreeAndEmptySubtreeGiveEmptyResults) {
    const ScanTree empty("/e", 1, 1024, 4096);
    EXPECT_TRUE(TreeQuery::packageMembership(empty).empty());
    // The folder is node 1 and holds nothing but a symbolic link, which neither the file ranking
    // nor the category totals count.
    const auto tree = build(folder("", {folder("none", {file("only-link", 5, NodeFlags::symlink)})}));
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
    // Starts from a default filter and applies one change, so each case spells out just the
    // setting it is about.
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
             // Both ends belong to the range: 700 keeps Song Ärger.mp3 and 5000 keeps big.mp4.
             f.minimumSize = 700;
             f.maximumSize = 5000;
         }),
         10,
         {"big.mp4", "Photo.JPG", "a.zip", "Song Ärger.mp3"}},
        {"modified after is inclusive",
         with([](FileFilter& f) {
             // Photo.JPG is the one file modified at 1010, so it passes when the lower bound
             // equals its time. The upper bound of 1011 shuts out the files dated 2000.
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
             // The bounds 1010.9 and 1011.9 act as 1010 and 1011. Compared with its fraction, the
             // lower bound would be later than 1010 and Photo.JPG would drop out.
             f.modifiedAfter = at(1010) + std::chrono::milliseconds(900);
             f.modifiedBefore = at(1011) + std::chrono::milliseconds(900);
         }),
         10,
         {"Photo.JPG"}},
        {"extension set",
         with([](FileFilter& f) {
             // Extensions are given in lower case and still match Photo.JPG.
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
             // A file must pass both conditions: a.zip has a listed extension but is not a video.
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
             // The range and the ranking both use the chosen size. By its allocated 5000 bytes
             // big.mp4 would fall outside 4900 to 4900.
             f.sizeKind = SizeKind::logical;
             f.minimumSize = 4900;
             f.maximumSize = 4900;
         }),
         10,
         {"big.mp4"}},
        {"package contents included",
         with([](FileFilter& f) {
             // The maximum of 8000 keeps out the two links of a gigabyte, so main.swift from
             // inside Foo.app leads the list.
             f.includePackageContents = true;
             f.maximumSize = 8000;
         }),
         3,
         {"main.swift", "big.mp4", "Photo.JPG"}},
        {"inside packages only when asked",
         with([](FileFilter& f) {
             // Files with these extensions exist in the tree, but just inside packages, so the
             // default filter must find nothing.
             f.extensions = {"png", "strings"};
         }),
         10,
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(TreeQuery::largestFiles(*tree, c.filter, c.limit)), c.expected) << c.what;
}

// The hit carries the logical 4900 bytes that were used for ranking, not the allocated 5000.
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
    // Removing the folder must also hide what lies below it: both links, a.zip and Song Ärger.mp3
    // are missing from the expected list, although the last sits one level deeper.
    tree->markRemoved(node("sub"));
    const std::vector<std::string> found = names(TreeQuery::largestFiles(*tree, all, 100));
    EXPECT_EQ(found, (std::vector<std::string>{"main.swift", "big.mp4", "Photo.JPG", "pic.png", "notes.txt",
                                               "page.txt", "preview.jpg", "x.strings"}));
}

// A package is listed as one folder but not entered, so Contents and Help.rtfd do not appear. The
// minimum is inclusive, since Foo.app with exactly 8120 bytes passes a minimum of 8120. Starting
// at a package gives nothing even though it contains folders.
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
        // An empty path stands for the root, which is node 0.
        const int32_t start = c.under.empty() ? 0 : node(c.under);
        EXPECT_EQ(names(TreeQuery::largestFolders(*tree, start, c.minimum, c.limit)), c.expected) << c.what;
    }
    const std::vector<FileHit> top = TreeQuery::largestFolders(*tree, 0, 0, 1);
    ASSERT_EQ(top.size(), 1u);
    // The sum is link1.iso with a gigabyte, a.zip with 2000, Song Ärger.mp3 with 700 and the
    // symbolic link with 10; here the link's own bytes do count.
    EXPECT_EQ(top[0].size, gigabyte + 2710); // the duplicate link is counted once
    tree->markRemoved(node("sub"));
    EXPECT_EQ(names(TreeQuery::largestFolders(*tree, 0, 0, 10)),
              (std::vector<std::string>{"Foo.app", "Thing.bundle", "Doc.pages"}));
}

TEST_F(TreeQueryTest, CategoriesFollowTheApplicationBundleAroundAnyFile) {
    const std::vector<CategoryTotal> totals = TreeQuery::categories(*tree, 0);
    // The first number is the logical size, the second the allocated size and the last the file
    // count, with the largest category first. The disk image row counts one file because the
    // duplicate link is skipped, although the file ranking lists both links. The symbolic link and
    // the fifo appear in no row.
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

// The bundle above the starting folder still decides: x.strings and page.txt count as application
// files, 50 + 70 = 120 bytes, although Foo.app itself lies outside the queried subtree.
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

TEST_F(TreeQueryTest, CategoriesTakenOnceGiveTheSameTotalsAfterRemovals) {
    // Holds one category for each node, indexed by node, with notCounted for folders. It is taken
    // before the removals, and later totals combine it with the removal marks in the tree.
    const std::vector<int8_t> taken = TreeQuery::fileCategories(*tree);
    ASSERT_EQ(taken.size(), static_cast<size_t>(tree->count()));
    EXPECT_EQ(taken[node("sub")], TreeQuery::notCounted);
    EXPECT_EQ(taken[node("Foo.app/Contents/Resources/Help.rtfd/page.txt")],
              static_cast<int8_t>(FileCategory::application));
    EXPECT_EQ(TreeQuery::categories(*tree, taken), TreeQuery::categories(*tree, 0));
    // A folder, then a file in a package, then an application bundle: names are not read again.
    for (const char* removed : {"sub/inner", "Doc.pages/preview.jpg", "Foo.app"}) {
        // Removals add up over the loop, so each round compares the old categories with a tree
        // that has lost a little more.
        tree->markRemoved(node(removed));
        EXPECT_EQ(TreeQuery::categories(*tree, taken), TreeQuery::categories(*tree, 0)) << removed;
    }
}

// Clip.mov is nearer to data.bin than Doc.pages is, so the file counts as video, and Tool.app wins
// over Kit.bundle for run.sh. Inside an application bundle the nearest package does not decide: in
// the fixture above, page.txt in Help.rtfd counts as application.
TEST_F(TreeQueryTest, InnermostPackageDecidesOutsideApplicationBundles) {
    const auto nested = build(
        folder("", {folder("Doc.pages", {folder("Clip.mov", {file("data.bin", 10)}, NodeFlags::package)},
                           NodeFlags::package),
                    folder("Kit.bundle", {folder("Tool.app", {file("run.sh", 20)}, NodeFlags::package)},
                           NodeFlags::package)}));
    EXPECT_EQ(TreeQuery::categories(*nested, 0),
              (std::vector<CategoryTotal>{{FileCategory::application, 20, 20, 1},
                                          {FileCategory::video, 10, 10, 1}}));
}

// A package is not inside itself, so Foo.app is false while its contents are true. Help.rtfd is a
// package too, but true because it lies within Foo.app.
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

// A home with a user Flatpak installation, its Trash, a volume with both kinds of volume trash and
// snapd's images: the insides of applications are package contents, and no Trash is ever searched.
class LeftOutPlacesTest : public ::testing::Test {
protected:
    LeftOutPlacesTest() {
        // Wraps the leaf in folders, starting from the last name so that the first ends up
        // outermost: the names a and b around a file f give a/b/f.
        const auto chain = [](std::vector<std::string> names, TreeShape leaf) {
            for (auto name = names.rbegin(); name != names.rend(); ++name) leaf = folder(*name, {leaf});
            return leaf;
        };
        tree = build(folder(
            "",
            {folder(
                 ".local",
                 {folder("share",
                         {folder("flatpak",
                                 {chain({"app", "org.mozilla.firefox", "x86_64", "stable", "active", "files"},
                                        file("libxul.so", 900)),
                                  chain({"runtime", "org.gnome.Platform", "x86_64"}, file("libgtk.so", 800)),
                                  chain({"repo", "objects", "ab"}, file("cdef.file", 700)),
                                  chain({"exports", "share"}, file("icon.png", 600)),
                                  folder("db", {file("overrides", 5)})}),
                          folder("Trash", {folder("files", {file("old-movie.mkv", 500)}),
                                           folder("info", {file("old-movie.mkv.trashinfo", 1)})})})}),
             folder("Videos", {file("movie.mkv", 500)}),
             folder("usb", {folder(".Trash-1000", {folder("files", {file("clip.mp4", 400)})}),
                            folder(".Trash", {folder("1001", {folder("files", {file("clip2.mp4", 300)})}),
                                              folder("shared", {file("kept.mp4", 250)})}),
                            folder(".Trash-x", {file("named.mp4", 200)}), file("keep.mp4", 100)}),
             chain({"var", "lib", "snapd", "snaps"}, file("firefox_4536.snap", 1000))}));
        // The folder flatpak itself is not listed, just four of its subfolders, so db stays an
        // ordinary folder. The last entry matches nothing in the tree and must do no harm.
        const std::string flatpak = "/r/.local/share/flatpak/";
        places.packageFolders = {flatpak + "app",     flatpak + "runtime",      flatpak + "repo",
                                 flatpak + "exports", "/r/var/lib/snapd/snaps", "/elsewhere/not/in/the/tree"};
        // Names the home trash alone. The trashes on the usb volume have to be recognised by their
        // folder names.
        places.excludedFolders = {"/r/.local/share/Trash"};
    }

    std::vector<std::string> names(const std::vector<FileHit>& hits) const {
        std::vector<std::string> out;
        for (const FileHit& h : hits) out.push_back(tree->name(h.node));
        return out;
    }

    std::unique_ptr<ScanTree> tree;
    LeftOutPlaces places;
};

// On a volume, .Trash-1000 and .Trash/1001 are left out because a number follows, while .Trash-x
// and .Trash/shared are ordinary folders whose files stay. The last case gives no places, so
// application insides and the home trash come back, but clip.mp4 and clip2.mp4 remain hidden.
// movie.mkv precedes old-movie.mkv at the same 500 bytes because the shallower file has the lower
// node index.
TEST_F(LeftOutPlacesTest, LargestFilesLeaveOutApplicationInsidesUnlessAskedAndTrashesAlways) {
    struct Case {
        const char* what;
        bool includePackageContents;
        bool withPlaces;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"insides and trashes left out",
         false,
         true,
         {"movie.mkv", "kept.mp4", "named.mp4", "keep.mp4", "overrides"}},
        {"insides asked for: trashes still left out",
         true,
         true,
         {"firefox_4536.snap", "libxul.so", "libgtk.so", "cdef.file", "icon.png", "movie.mkv", "kept.mp4",
          "named.mp4", "keep.mp4", "overrides"}},
        {"no places given: volume trashes left out by their names",
         false,
         false,
         {"firefox_4536.snap", "libxul.so", "libgtk.so", "cdef.file", "icon.png", "movie.mkv",
          "old-movie.mkv", "kept.mp4", "named.mp4", "keep.mp4", "overrides", "old-movie.mkv.trashinfo"}},
    };
    for (const Case& c : cases) {
        FileFilter filter;
        filter.includePackageContents = c.includePackageContents;
        if (c.withPlaces) filter.places = places;
        EXPECT_EQ(names(TreeQuery::largestFiles(*tree, filter, 100)), c.expected) << c.what;
    }
}

// The program's own history, wherever the store was put, is never offered: neither the file nor
// its journal, write-ahead log and session journals beside it; a file whose name only starts alike
// is the user's.
TEST_F(LeftOutPlacesTest, TheProgramsOwnFilesAreNeverOffered) {
    const std::unique_ptr<ScanTree> downloads =
        build(folder("", {file("history.sqlite", 900), file("history.sqlite-wal", 800),
                          file("history.sqlite.journal-1234", 700), file("history.sqlite2", 600),
                          file("history", 500), folder("history.sqlite-old", {file("inside", 400)})}));
    // Node indices belong to one tree, so these hits need their names from downloads; the
    // fixture's names() would read them from its own tree.
    const auto named = [&](const std::vector<FileHit>& hits) {
        std::vector<std::string> out;
        for (const FileHit& h : hits) out.push_back(downloads->name(h.node));
        return out;
    };
    FileFilter filter;
    // With the path /r/history.sqlite given, the names that continue it with -wal and
    // .journal-1234 are left out too, and so is the folder history.sqlite-old with the file in it.
    // history.sqlite2 continues with a digit and stays. The second path lies outside this tree.
    filter.places.ownFiles = {"/r/history.sqlite", "/elsewhere/history.sqlite"};
    EXPECT_EQ(named(TreeQuery::largestFiles(*downloads, filter, 100)),
              (std::vector<std::string>{"history.sqlite2", "history"}));
    EXPECT_EQ(named(TreeQuery::largestFolders(*downloads, 0, 0, 100, filter.places)),
              std::vector<std::string>{});
}

// Unlike a flagged package, a left-out place is not even listed as one folder. Its bytes still
// count in the folders above it: .Trash ranks with 300 + 250 = 550 bytes, ahead of Videos with
// 500, although the 300 are in a left-out trash.
TEST_F(LeftOutPlacesTest, LargestFoldersNeitherListNorEnterThePlaces) {
    const std::vector<std::string> found = names(TreeQuery::largestFolders(*tree, 0, 0, 100, places));
    EXPECT_EQ(found, (std::vector<std::string>{".local", "share", "flatpak", "usb", "var", "lib", "snapd",
                                               ".Trash", "Videos", "shared", ".Trash-x", "db"}));
}

// Here the root path itself decides, since the tree below it holds just sub and a.bin. Asking for
// package contents opens an installation folder but not a trash. The last two roots lie above the
// left-out places, so their files stay.
TEST_F(LeftOutPlacesTest, ARootInsideATrashOrAnInstallationLeavesEverythingOut) {
    struct Case {
        std::string rootPath;
        bool includePackageContents;
        bool leftOut;
    };
    const Case cases[] = {
        {"/media/usb/.Trash-1000/files", false, true},
        {"/media/usb/.Trash/1000/files/folder", true, true},
        {"/r/.local/share/Trash/files", true, true},
        {"/r/.local/share/flatpak/app/org.mozilla.firefox", false, true},
        {"/r/.local/share/flatpak/app/org.mozilla.firefox", true, false},
        {"/r/.local/share/flatpak", false, false},
        {"/media/usb/.Trash", false, false},
    };
    for (const Case& c : cases) {
        const auto rooted = test::buildTree(folder("", {folder("sub", {file("a.bin", 10)})}), c.rootPath);
        const std::vector<bool> out = TreeQuery::leftOut(*rooted, c.includePackageContents, places);
        // The root is node 0 and sub is node 1, which makes a.bin node 2.
        EXPECT_EQ(out[2], c.leftOut) << c.rootPath;
        FileFilter filter;
        filter.includePackageContents = c.includePackageContents;
        filter.places = places;
        EXPECT_EQ(TreeQuery::largestFiles(*rooted, filter, 5).empty(), c.leftOut) << c.rootPath;
    }
}

// The package flag sits on the root this time, so the file directly below it must count as package
// contents and be missing from a default search.
TEST(TreeQueryPackageRootTest, ARootThatIsAPackageHoldsItsContents) {
    const auto tree = build(folder("", {file("inside.mp4", 10)}, NodeFlags::package));
    EXPECT_TRUE(TreeQuery::packageMembership(*tree)[1]);
    EXPECT_TRUE(TreeQuery::largestFiles(*tree, FileFilter(), 5).empty());
}

} // namespace
} // namespace pelx
