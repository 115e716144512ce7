/*
 * Scans a small temporary folder once and compares the resulting tree, node by node, with one
 * built by hand for the same folder. The hand tree takes its file sizes from the disk, while
 * names, nesting and flags are written out. The comparison runs twice over the one scan tree: as
 * scanned, then with a subfolder marked removed and the hand tree rebuilt to match.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "FileScanner/FileScanner.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using test::TreeShape;

// Tests elsewhere trust hand-written trees to look like scanned ones: this holds the shared
// builder to what the scanner makes of the same folder, before and after a removal.
TEST(TreeShapeTest, AHandTreeAgreesWithAScanOfTheSameFolder) {
    test::TempDir root;
    root.writeFile("a.txt", std::string(5000, 'a'));
    root.writeFile("sub/b.bin", std::string(70000, 'b'));
    root.writeFile("sub/deeper/c", "c");
    root.makeDir("empty");
    // A second name for b.bin's data in another folder, so the two trees must also agree on which
    // name counts as the duplicate.
    ASSERT_EQ(::link((root / "sub/b.bin").c_str(), (root / "sub/deeper/b-again").c_str()), 0);
    ASSERT_EQ(::symlink("../a.txt", (root / "sub/to-a").c_str()), 0);

    // Sizes are measured because allocated space depends on the file system: 5000 bytes take 8192
    // where blocks are 4096 bytes.
    const auto leaf = [&](const std::string& relative, std::string name, NodeFlags flags = {}) {
        const Measurement m = test::measured(root / relative);
        TreeShape shape = TreeShape::file(std::move(name), m.allocated, flags);
        shape.logical = m.logical;
        return shape;
    };
    // Only the flags of deeper vary between the passes; its children stay listed in the shape even
    // when it is removed.
    const auto shapeWith = [&](NodeFlags deeperFlags) {
        const NodeFlags linked = NodeFlags::hardLinked;
        return TreeShape::folder(
            "", {leaf("a.txt", "a.txt"), TreeShape::folder("empty", {}),
                 TreeShape::folder("sub", {leaf("sub/b.bin", "b.bin", linked),
                                           leaf("sub/to-a", "to-a", NodeFlags::symlink),
                                           TreeShape::folder("deeper",
                                                             {leaf("sub/deeper/c", "c"),
                                                              leaf("sub/deeper/b-again", "b-again",
                                                                   linked | NodeFlags::hardLinkDuplicate)},
                                                             deeperFlags)})});
    };

    const ScanResult scan = FileScanner(root.path()).run();
    ASSERT_TRUE(scan.issues.empty());
    const NodeFlags compared{NodeFlags::directory, NodeFlags::symlink, NodeFlags::hardLinked,
                             NodeFlags::hardLinkDuplicate, NodeFlags::removed};
    // The untouched pass must come first, since markRemoved changes the scan tree that both passes
    // share.
    for (const bool removal : {false, true}) {
        if (removal) scan.tree->markRemoved(scan.tree->index(root / "sub/deeper").value_or(-1));
        const auto hand = test::buildTree(shapeWith(removal ? NodeFlags::removed : NodeFlags()), root.path());
        ASSERT_EQ(hand->count(), scan.tree->count());
        for (int32_t i = 0; i < scan.tree->count(); ++i) {
            const ScanNode scanned = (*scan.tree)[i];
            const std::string path = scan.tree->path(i);
            // The hand shape sets the removed flag on deeper alone, so any other scanned node that
            // carries it is left out.
            if (scanned.flags.contains(NodeFlags::removed) && path != root / "sub/deeper") continue;
            // Nodes are matched by path, so siblings may be numbered differently in the two trees.
            const std::optional<int32_t> j = hand->index(path);
            ASSERT_TRUE(j) << path;
            const ScanNode made = (*hand)[*j];
            EXPECT_EQ(made.flags & compared, scanned.flags & compared) << path;
            EXPECT_EQ(made.childCount, scanned.childCount) << path;
            EXPECT_EQ(made.fileCount, scanned.fileCount) << path << (removal ? " after removal" : "");
            EXPECT_EQ(made.logicalSize, scanned.logicalSize) << path << (removal ? " after removal" : "");
            EXPECT_EQ(made.allocatedSize, scanned.allocatedSize) << path << (removal ? " after removal" : "");
            if (made.childCount > 0) {
                EXPECT_GT(made.childStart, *j) << path;
            }
        }
    }
}

} // namespace
} // namespace pelx
