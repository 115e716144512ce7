/*
 * Builds small trees from nested shapes and checks what ScanTree answers about them: paths, names,
 * lookup, ordering, ancestry and the totals after removals. The shapes are laid out level by
 * level, so a folder's children sit side by side and grandchildren come after all nodes of the
 * level above; the index constants depend on this, and a changed shape needs them worked out
 * again. Later tests append nodes by hand to check storage, where space must be reserved before
 * each append.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using test::TreeShape;

// Trees are laid out breadth first: the indices the tests use follow from the shapes.
TreeShape file(std::string name, int64_t size = 0, NodeFlags flags = {}) {
    return TreeShape::file(std::move(name), size, flags);
}
TreeShape dir(std::string name, std::vector<TreeShape> children = {}) {
    return TreeShape::folder(std::move(name), std::move(children));
}

TEST(ScanTreeTest, PathsAndNamesUnderTheFilesystemRoot) {
    // The root node's own name is empty; "/" comes from the path given separately. Joining the two
    // must not give "//Applications", and with no last component to show, the root is displayed as
    // "/".
    const auto tree = test::buildTree(dir("", {dir("Applications", {dir("Mail.app")})}), "/");
    const int32_t apps = 1, app = 2;
    EXPECT_EQ(tree->path(apps), "/Applications");
    EXPECT_EQ(tree->path(app), "/Applications/Mail.app");
    EXPECT_EQ(tree->displayName(0), "/");
    EXPECT_EQ(tree->name(0), "/");
    EXPECT_EQ(tree->index("/Applications/Mail.app"), app);
}

TEST(ScanTreeTest, DisplayNameOfTheRootIsItsLastComponent) {
    // A slash at the end does not count as an empty last component, and a path without slashes is
    // its own name.
    for (const auto& [root, expected] :
         std::vector<std::pair<std::string, std::string>>{{"/home/ann/Projects", "Projects"},
                                                          {"/home/ann/Projects/", "Projects"},
                                                          {"relative", "relative"}}) {
        const auto tree = test::buildTree(dir(""), root);
        EXPECT_EQ(tree->displayName(0), expected) << root;
    }
}

TEST(ScanTreeTest, FileExtensions) {
    // The extension is what follows the last dot, in lower case, also for letters outside ASCII.
    // There is none when the dot is first or last, when the rest contains a space, or when it is
    // longer than twelve characters: "abcdefghijkl" just passes.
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
    std::vector<TreeShape> entries;
    for (const auto& c : cases) entries.push_back(file(c.first));
    const auto tree = test::buildTree(dir("", entries), "/data");
    // The root is node 0 and its children follow in order, so case k is node k + 1.
    const int32_t first = 1;
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(tree->fileExtension(first + static_cast<int32_t>(k)), cases[k].second) << cases[k].first;
    EXPECT_EQ(tree->fileExtension(0), "");
}

TEST(ScanTreeTest, PathLookupIsExactAndStaysInsideTheRoot) {
    const auto tree =
        test::buildTree(dir("", {dir("Docs", {file("report.pdf")}), file("caf\xC3\xA9")}), "/data");
    // Level by level: the root is 0, "Docs" 1, the accented file 2, and "report.pdf" one level
    // down is 3.
    const int32_t report = 3;
    struct Case {
        std::string path;
        std::optional<int32_t> expected;
    };
    // Repeated and trailing slashes are ignored; apart from that, lookup compares names byte for
    // byte and gives nothing for a path outside the root.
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
    for (const Case& c : cases) EXPECT_EQ(tree->index(c.path), c.expected) << c.path;
}

// A Linux name is any bytes. A Latin-1 "café" and a sibling literally named with U+FFFD look
// the same once repaired for display, but each keeps its own exact path.
TEST(ScanTreeTest, InvalidUtf8NamesKeepTheirExactBytes) {
    const std::string latin1 = "caf\xE9";
    const std::string replacement = "caf\xEF\xBF\xBD";
    const auto tree = test::buildTree(dir("", {file(latin1), file(replacement)}), "/data");
    const int32_t first = 1;
    EXPECT_EQ(tree->path(first), "/data/" + latin1);
    EXPECT_EQ(tree->path(first + 1), "/data/" + replacement);
    // Repair for display replaces the invalid byte, so both files now show the same path. Looking
    // up the display path would find the second file, so code that needs the node or the file
    // again must use path().
    EXPECT_EQ(tree->displayPath(first), "/data/" + replacement);
    EXPECT_EQ(tree->name(first), replacement);
    EXPECT_EQ(tree->nameBytes(first), latin1);
    // Looking up the exact path must lead each file back to itself and not to its lookalike.
    EXPECT_EQ(tree->index(tree->path(first)), first);
    EXPECT_EQ(tree->index(tree->path(first + 1)), first + 1);
}

TEST(ScanTreeTest, SortedChildrenAreLargestFirstStableAndSkipRemoved) {
    const auto tree =
        test::buildTree(dir("", {file("a", 10), file("b", 30), file("c", 10), file("d", 50)}), "/data");
    const int32_t first = 1;
    // Sizes are 10, 30, 10 and 50, so the order is d, b, a, c: the two tens keep the order they
    // have in the tree.
    EXPECT_EQ(tree->sortedChildren(0, SizeKind::allocated),
              (std::vector<int32_t>{first + 3, first + 1, first, first + 2}));
    // Removes "d", the largest, which must disappear from the list while the others keep their
    // order.
    tree->markRemoved(first + 3);
    EXPECT_EQ(tree->sortedChildren(0, SizeKind::logical),
              (std::vector<int32_t>{first + 1, first, first + 2}));
}

TEST(ScanTreeTest, AncestorsAndAncestry) {
    const auto tree = test::buildTree(dir("", {dir("a", {dir("x", {file("y")})}), file("b")}), "/data");
    // "b" takes index 2, between "a" and "x", because it is on the same level as "a"; hence `a +
    // 1` means "b" below.
    const int32_t a = 1, x = 3, y = 4;
    EXPECT_TRUE(tree->ancestors(0).empty());
    // The list runs from the root down to the direct parent and leaves out the node itself.
    EXPECT_EQ(tree->ancestors(y), (std::vector<int32_t>{0, a, x}));
    EXPECT_FALSE(tree->isAncestor(y, y));
    EXPECT_FALSE(tree->isAncestor(a + 1, y));
    EXPECT_TRUE(tree->isAncestor(a, y));
    for (int32_t n = 1; n < tree->count(); ++n) EXPECT_TRUE(tree->isAncestor(0, n)) << n;
    EXPECT_EQ(tree->children(a + 1).size(), 0u);
}

TEST(ScanTreeTest, ForEachFileReportsOnlyFiles) {
    const auto tree = test::buildTree(
        dir("", {dir("sub", {file("f2"), file("f3")}), file("f1"), file("link", 0, NodeFlags::symlink),
                 file("fifo", 0, NodeFlags::special), file("gone")}),
        "/data");
    // The root's five children take 1 to 5, so the two files inside "sub" are 6 and 7. Node 5,
    // "gone", is removed next.
    const int32_t first = 1, inner = 6;
    tree->markRemoved(first + 4);

    std::vector<int32_t> whole;
    tree->forEachFile(0, [&](int32_t i, const ScanNode&) { whole.push_back(i); });
    // The link, the pipe and the removed file are passed over. From the root the files come in
    // index order, while from "sub" the later child comes first, so callers should not count on
    // one order.
    EXPECT_EQ(whole, (std::vector<int32_t>{first + 1, inner, inner + 1}));

    std::vector<int32_t> under;
    tree->forEachFile(first, [&](int32_t i, const ScanNode&) { under.push_back(i); });
    EXPECT_EQ(under, (std::vector<int32_t>{inner + 1, inner})); // depth first, later children first

    std::vector<int32_t> single;
    // Starting at a file reports that file itself.
    tree->forEachFile(first + 1, [&](int32_t i, const ScanNode&) { single.push_back(i); });
    EXPECT_EQ(single, std::vector<int32_t>{first + 1});
}

// A fresh tree for each test, since markRemoved changes it. The nodes are the root 0, "a" 1, "b"
// 2, "x" 3, "y" 4 and "x2" 5.
class MarkRemovedTest : public ::testing::Test {
protected:
    // Returns a copy of the current state, so call it again after a removal to see the new totals.
    ScanNode root() const { return (*tree)[0]; }

    // x2 is a further hard link to x: counted in the files, not in the sizes.
    const std::unique_ptr<ScanTree> tree = test::buildTree(
        dir("", {dir("a", {file("x", 100), file("y", 40), file("x2", 100, NodeFlags::hardLinkDuplicate)}),
                 file("b", 7)}),
        "/data");
    static constexpr int32_t a = 1, x = 3;
};

// The sizes are 100 + 40 + 7 = 147. "x2" adds nothing to them but does count as the fourth file.
TEST_F(MarkRemovedTest, RollUpIsTheStartingPoint) {
    EXPECT_EQ(root().allocatedSize, 147);
    EXPECT_EQ(root().fileCount, 4u);
    EXPECT_EQ(root().privateSize, 147);
}

TEST_F(MarkRemovedTest, HardLinkDuplicateLowersOnlyTheFileCount) {
    // `x + 2` is "x2". Its bytes were not in the totals, so subtracting them here would leave the
    // folder too small.
    tree->markRemoved(x + 2);
    EXPECT_EQ(root().allocatedSize, 147);
    EXPECT_EQ(root().logicalSize, 147);
    EXPECT_EQ(root().fileCount, 3u);
    EXPECT_EQ((*tree)[a].fileCount, 2u);
}

TEST_F(MarkRemovedTest, ChildThenParentSubtractsExactlyOnce) {
    tree->markRemoved(x);
    // Subtracting again would turn 47 into -53.
    tree->markRemoved(x); // second time: no change
    EXPECT_EQ(root().allocatedSize, 47);
    // Only what "a" still holds may go: 47 - 40 = 7. Taking off its original 140 would count "x"
    // twice.
    tree->markRemoved(a);
    EXPECT_EQ(root().allocatedSize, 7);
    EXPECT_EQ(root().logicalSize, 7);
    EXPECT_EQ(root().privateSize, 7);
    EXPECT_EQ(root().fileCount, 1u);
    for (int32_t i = a; i < tree->count(); ++i) {
        // Removing a folder marks everything below it too. "b" is the one exception: it lies
        // between "a" and the children of "a" in the array, so the marked nodes are not one
        // unbroken run.
        EXPECT_EQ((*tree)[i].flags.contains(NodeFlags::removed), i != a + 1) << i;
    }
    EXPECT_FALSE((*tree)[a + 1].flags.contains(NodeFlags::removed));
}

// These calls must leave the tree unchanged: the root cannot be removed, and a negative index
// names no node.
TEST_F(MarkRemovedTest, RootAndNegativeIndicesAreIgnored) {
    tree->markRemoved(0);
    tree->markRemoved(-3);
    EXPECT_FALSE(root().flags.contains(NodeFlags::removed));
    EXPECT_EQ(root().allocatedSize, 147);
}

// Growing in place: nodes appended later never move the ones before, and the tree says no,
// without appending, once its reservation is used up.
TEST(ScanTreeTest, GrowsInPlaceAndRefusesPastItsReservation) {
    // Room for 65,536 nodes and 1,048,576 bytes of names.
    ScanTree tree("/data", 1, 1 << 16, 1 << 20);
    ASSERT_TRUE(tree.reserve(1, 0));
    tree.appendNode(ScanNode{});
    // The address is taken before the tree grows and compared afterwards, which shows that the
    // storage was not moved.
    const ScanNode* first = &tree.mutableNode(0);
    // Starts at 1 because one node is already there; the loop fills the node reservation exactly.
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
    // 65,535 name bytes are in use, so a further 1,048,576 cannot fit even though no node is asked
    // for.
    EXPECT_FALSE(tree.reserve(0, (1 << 20)));
    EXPECT_EQ(tree.count(), 1 << 16);
}

// Memory ahead of the appends is handed out one claim at a time, appends never reach into a
// claim still out, and touching it leaves what was written as it was.
TEST(ScanTreeTest, MemoryAheadIsClaimedOnceAndKeptClearOfAppends) {
    ScanTree tree("/data", 1);
    ASSERT_TRUE(tree.reserve(2, 4));
    ScanNode written;
    written.fileID = 42;
    // The name and its length are set before the node is appended. This node, at index 1, is the
    // one checked for damage later.
    written.nameLength = 4;
    written.nameOffset = tree.appendName("name");
    tree.appendNode(ScanNode{});
    tree.appendNode(written);

    const ScanTree::Ahead ahead = tree.claimAhead();
    ASSERT_FALSE(ahead.isEmpty());
    // Claims are given in byte offsets and must start behind the two nodes and four name bytes
    // already written.
    EXPECT_GE(ahead.nodeFrom, 2 * sizeof(ScanNode));
    EXPECT_GT(ahead.nodeTo, ahead.nodeFrom);
    EXPECT_GE(ahead.nameFrom, 4u);
    EXPECT_TRUE(tree.claimAhead().isEmpty()) << "a second claim while one is out";
    // How many more whole nodes fit between the two present and the start of the claim. One more
    // would reach into the claimed part, so that append has to wait.
    const size_t nodesBeforeClaim = ahead.nodeFrom / sizeof(ScanNode) - 2;
    EXPECT_TRUE(tree.clearOfClaim(nodesBeforeClaim, 0));
    EXPECT_FALSE(tree.clearOfClaim(nodesBeforeClaim + 1, 0));
    // Four name bytes are in use, so adding as many as lie before the claim runs four bytes into
    // it.
    EXPECT_FALSE(tree.clearOfClaim(0, ahead.nameFrom));

    // Touching may run while the claim is out, and must leave earlier nodes and names as they
    // were.
    tree.touchAhead(ahead);
    EXPECT_EQ(tree[1], written);
    EXPECT_EQ(tree.nameBytes(1), "name");
    // Hands the claim back, after which appends may use that memory. The claim is empty again
    // below for another reason: enough memory ahead has been touched already.
    tree.touched(ahead);
    EXPECT_TRUE(tree.clearOfClaim(nodesBeforeClaim + 1, ahead.nameFrom));
    EXPECT_TRUE(tree.claimAhead().isEmpty()) << "enough is touched ahead";
}

TEST(NodeFlagsTest, SetOperations) {
    const NodeFlags a{NodeFlags::directory, NodeFlags::package};
    // The numbers are pinned as well as the names: the directory and package bits make 5, and the
    // removed bit adds 4,096 to give 4,101.
    EXPECT_EQ(a.rawValue, 5);
    EXPECT_TRUE(a.contains(NodeFlags::package));
    // contains() asks for all the given flags; having one of the two is not enough.
    EXPECT_FALSE(a.contains(NodeFlags{NodeFlags::package, NodeFlags::removed}));
    EXPECT_EQ((a | NodeFlags::removed).rawValue, 4101);
    EXPECT_EQ(a - NodeFlags::directory, NodeFlags(NodeFlags::package));
    EXPECT_EQ(a & NodeFlags::symlink, NodeFlags());
}

TEST(SizeKindTest, RawValues) {
    EXPECT_EQ(sizeKindFromRawValue("logical"), SizeKind::logical);
    EXPECT_EQ(sizeKindFromRawValue("allocated"), SizeKind::allocated);
    // Names are matched with their letter case, so a capital gives nothing instead of the nearest
    // kind.
    EXPECT_EQ(sizeKindFromRawValue("Allocated"), std::nullopt);
    EXPECT_EQ(rawValue(allSizeKinds[0]), "logical");
}

} // namespace
} // namespace pelx
