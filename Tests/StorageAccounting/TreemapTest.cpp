/*
 * Checks the treemap from its geometry up to whole layouts. Rect::intersects and Treemap::squarify
 * are tested alone with hand-worked numbers, then Treemap::layout turns small trees into cells
 * whose order, depth, area and leaf state are compared. Nodes are numbered level by level, with
 * the root as 0, and the expected indices rely on that. Content sizes follow from the padding of
 * 1.5 on each side, so a rectangle of 103 by 103 leaves 100 by 100 for the children.
 */
#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "StorageAccounting/Treemap.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

using test::TreeShape;

// Every entry is named "n": the layout never reads names.
TreeShape file(int64_t size, NodeFlags flags = {}) { return TreeShape::file("n", size, flags); }
TreeShape folder(std::vector<TreeShape> children, NodeFlags flags = {}) {
    return TreeShape::folder("n", std::move(children), flags);
}

std::unique_ptr<ScanTree> build(const TreeShape& root) { return test::buildTree(root); }

std::vector<TreeShape> files(int count, int64_t size) {
    return std::vector<TreeShape>(static_cast<size_t>(count), file(size));
}

// Sharing an edge or a corner is not an overlap, so a rectangle starting at x = 10 misses one that
// ends there, while one starting at 9.5 meets it. A rectangle without width or height meets
// nothing, even when it lies inside the other.
TEST(RectTest, IntersectsOnlyWithPositiveOverlap) {
    const Rect a{0, 0, 10, 10};
    const struct {
        Rect other;
        bool expected;
    } cases[] = {
        {{5, 5, 10, 10}, true},  {{2, 2, 1, 1}, true},     {{-5, -5, 30, 30}, true}, {{10, 0, 5, 5}, false},
        {{0, 10, 5, 5}, false},  {{10, 10, 1, 1}, false},  {{5, 5, 0, 3}, false},    {{5, 5, 3, 0}, false},
        {{20, 20, 5, 5}, false}, {{9.5, 9.5, 1, 1}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.intersects(c.other), c.expected) << c.other.x << "," << c.other.y << " " << c.other.width;
        // Swapping the two rectangles must not change the answer.
        EXPECT_EQ(c.other.intersects(a), c.expected);
    }
    EXPECT_FALSE(Rect{}.intersects(Rect{}));
}

TEST(SquarifyTest, PlacesRowsAlongTheShorterSide) {
    // The result has one rectangle for each area, in the same order, and an empty one where there
    // is no room. For four areas of 4 in a square of side 4, one alone would be 1 by 4, two make
    // squares of side 2, and a third would flatten them to 3 by 1.33, so the row closes after two.
    const struct {
        const char* name;
        std::vector<double> areas;
        Rect bounds;
        std::vector<Rect> expected;
    } cases[] = {
        {"nothing", {}, {0, 0, 10, 10}, {}},
        {"one area fills the rectangle", {50}, {1, 2, 10, 5}, {{1, 2, 10, 5}}},
        {"two halves", {1, 1}, {0, 0, 2, 1}, {{0, 0, 1, 1}, {1, 0, 1, 1}}},
        {"tall rectangle stacks rows", {1, 1}, {0, 0, 1, 2}, {{0, 0, 1, 1}, {0, 1, 1, 1}}},
        {"four equal areas in a square",
         {4, 4, 4, 4},
         {0, 0, 4, 4},
         {{0, 0, 2, 2}, {0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 2, 2}}},
        {"zero width", {1, 2}, {0, 0, 0, 5}, {{}, {}}},
        {"zero height", {1}, {3, 3, 5, 0}, {{}}},
        {"a zero area ends the row and finds no room", {6, 0}, {0, 0, 3, 2}, {{0, 0, 3, 2}, {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Treemap::squarify(c.areas, c.bounds), c.expected) << c.name;
    }
}

TEST(SquarifyTest, CoversTheAreasWithNearSquareRectangles) {
    // The areas add up to 24, the area of the 6 by 4 rectangle, so they must fill it. The first
    // row takes both 6s as 3 by 2; adding the 4 would make it 4 by 1, and so it opens the next
    // row.
    const std::vector<double> areas{6, 6, 4, 3, 2, 2, 1};
    const auto rects = Treemap::squarify(areas, {0, 0, 6, 4});
    ASSERT_EQ(rects.size(), areas.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_NEAR(rects[i].width * rects[i].height, areas[i], 1e-9) << i;
        EXPECT_LE(std::max(rects[i].width / rects[i].height, rects[i].height / rects[i].width), 3.0) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
    }
}

const Rect bounds{0, 0, 200, 100};

// A start that is not opened is shown as one leaf at depth 0 that fills the given rectangle, with
// no pooled children. The last two folders do have children, but a side of 25.9 is too short to
// open them.
TEST(TreemapTest, AnUnopenedStartGivesOneLeafCell) {
    const struct {
        const char* name;
        TreeShape root;
        Rect rect;
    } cases[] = {
        {"file", file(100), bounds},
        {"empty folder", folder({}), bounds},
        {"narrow folder", folder(files(3, 10)), {0, 0, 25.9, 100}},
        {"short folder", folder(files(3, 10)), {0, 0, 100, 25.9}},
    };
    for (const auto& c : cases) {
        const auto tree = build(c.root);
        EXPECT_EQ(Treemap::layout(*tree, 0, c.rect), (std::vector<TreemapCell>{{0, c.rect, 0, true, 0, 0}}))
            << c.name;
    }
}

TEST(TreemapTest, ChildrenOfSizeZeroGiveNoCells) {
    const auto tree = build(folder({file(0), file(0), folder({file(0)})}));
    // The start has children, so it is treated as opened and gets no cell of its own. With no
    // child of any size the layout is empty, unlike the single leaf for an empty folder.
    EXPECT_TRUE(Treemap::layout(*tree, 0, bounds).empty());

    const auto nested = build(folder({folder({file(0), file(0)}), file(1)}));
    // The size is set after building, because the tree would otherwise give the folder the sum of
    // its children, which is 0. The folder then appears as a frame, not a leaf, with nothing
    // inside.
    nested->mutableNode(1).allocatedSize = 10; // the folder itself has a size; its children have none
    const auto cells = Treemap::layout(*nested, 0, bounds);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].node, 1);
    EXPECT_FALSE(cells[0].isLeaf);
    EXPECT_EQ(cells[1].node, 2);
}

// Sparse files may claim close to 2^63 bytes each: their sum must not wrap around.
TEST(TreemapTest, ChildrenNearTheLargestSizeShareTheAreaEvenly) {
    const auto tree = build(folder({file(1), file(1), file(1), file(1)}));
    // The large sizes are written in after building, so that building the tree does not have to
    // add them up. Three times INT64_MAX is far beyond the range of int64_t.
    for (int32_t i = 1; i <= 4; ++i) tree->mutableNode(i).allocatedSize = i == 4 ? 1 : INT64_MAX;
    tree->mutableNode(0).allocatedSize = INT64_MAX;
    TreemapOptions options;
    options.padding = 0;
    const auto cells = Treemap::layout(*tree, 0, bounds, options);
    ASSERT_EQ(cells.size(), 3u); // the one-byte file is pooled into a cell too small to show
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[static_cast<size_t>(i)].node, i + 1);
        EXPECT_NEAR(cells[static_cast<size_t>(i)].rect.width * cells[static_cast<size_t>(i)].rect.height,
                    200.0 * 100 / 3, 1e-6);
    }
}

TEST(TreemapTest, ListsFramesThenChildrenLargestFirstInDepthFirstOrder) {
    // root(0) → a(1) folder {c(3) 300, d(4) 100}, b(2) file 600
    const auto tree = build(folder({folder({file(300), file(100)}), file(600)}));
    // The opened root has no cell, so the cells start at depth 1. The file with 600 bytes comes
    // before the folder with 400, and the folder's frame comes directly before its own children.
    const auto cells = Treemap::layout(*tree, 0, {0, 0, 400, 300});
    std::vector<std::pair<int32_t, int>> order;
    for (const auto& c : cells) order.emplace_back(c.node, c.depth);
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int>>{{2, 1}, {1, 1}, {3, 2}, {4, 2}}));
    EXPECT_TRUE(cells[0].isLeaf);
    EXPECT_FALSE(cells[1].isLeaf);
    // The root gets no strip: its content is the bounds inset by the padding.
    const Rect content{1.5, 1.5, 397, 297};
    // Together the two cells fill the content of 397 by 297, with no gap between them.
    EXPECT_NEAR(cells[0].rect.width * cells[0].rect.height + cells[1].rect.width * cells[1].rect.height,
                content.width * content.height, 1e-6);
    EXPECT_EQ(cells[0].rect.x, content.x);
    EXPECT_EQ(cells[0].rect.y, content.y);
}

// The root is a package and is opened because the layout starts there, while the package below it
// stays a leaf until its contents are asked for. Both children have 100 bytes, and the one with
// the lower index comes first.
TEST(TreemapTest, PackagesOpenAtTheStartOnlyUnlessAsked) {
    const auto tree =
        build(folder({folder(files(2, 50), NodeFlags::package), file(100)}, NodeFlags::package));
    auto nodesOf = [](const std::vector<TreemapCell>& cells) {
        std::vector<int32_t> nodes;
        for (const auto& c : cells) nodes.push_back(c.node);
        return nodes;
    };
    TreemapOptions options;
    const auto closed = Treemap::layout(*tree, 0, {0, 0, 400, 400}, options);
    EXPECT_EQ(nodesOf(closed), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(closed[0].isLeaf);
    options.showPackageContents = true;
    const auto open = Treemap::layout(*tree, 0, {0, 0, 400, 400}, options);
    EXPECT_EQ(nodesOf(open), (std::vector<int32_t>{1, 3, 4, 2}));
    EXPECT_FALSE(open[0].isLeaf);
}

TEST(TreemapTest, FoldersAtTheMaximumDepthStayClosed) {
    // A chain of nine folders ending in one file: depth d holds node d.
    TreeShape chain = file(1000);
    for (int i = 0; i < 9; ++i) chain = folder({chain});
    const auto tree = build(chain);
    // The picture is large enough for each nested frame to stay well above the size needed for
    // opening, so the depth limit is what ends the chain.
    const auto cells = Treemap::layout(*tree, 0, {0, 0, 1000, 1000});
    ASSERT_FALSE(cells.empty());
    const TreemapCell& deepest = cells.back();
    EXPECT_EQ(deepest.depth, 7);
    EXPECT_EQ(deepest.node, 7);
    EXPECT_TRUE(deepest.isLeaf) << "a folder at depth 7 is not opened";
    // The cells run from node 1 to node 7, so the last but one is the frame of node 6.
    EXPECT_FALSE(cells[cells.size() - 2].isLeaf) << "a folder at depth 6 is";
}

TEST(TreemapTest, TitleStripOnlyAboveTwoPointTwoHeaders) {
    // The header is 15 high and 2.2 times 15 is 33. A height of exactly 33 gets no title strip,
    // and 33.5 does.
    for (const auto& [height, strip] : {std::pair{33.0, false}, std::pair{33.5, true}}) {
        // The root's single child folder fills the root's content: make the content exactly
        // 200 × height with a root rectangle padded around it.
        const auto tree = build(folder({folder({file(1)})}));
        const auto cells = Treemap::layout(*tree, 0, {0, 0, 203, height + 3});
        ASSERT_EQ(cells.size(), 2u) << height;
        EXPECT_EQ(cells[0].rect, (Rect{1.5, 1.5, 200, height}));
        // The first 1.5 is the root's padding and the second the child folder's own. With a strip,
        // 33.5 leaves 33.5 - 3 - 15 = 15.5 for the file; without one, 33 leaves 30.
        const double top = 1.5 + 1.5 + (strip ? 15 : 0);
        EXPECT_EQ(cells[1].rect.y, top) << height;
        EXPECT_DOUBLE_EQ(cells[1].rect.height, height - 3 - (strip ? 15 : 0)) << height;
    }
}

/// `head` followed by 76 files of 13 bytes and one of 12: 1,000 bytes below the minimum area.
std::vector<TreeShape> withTail(std::vector<TreeShape> head) {
    for (int i = 0; i < 76; ++i) head.push_back(file(13));
    head.push_back(file(12));
    return head;
}

TEST(TreemapTest, PoolsChildrenBelowTheMinimumArea) {
    // Content 100 × 100 = 10,000 square points; with a total of 10,000 bytes one byte is one
    // square point.
    const Rect r{0, 0, 103, 103};
    // The minimum area is 14 square points, so a file of 14 bytes keeps its cell and one of 13 is
    // pooled. That kept cell may be thin: beside 9986 bytes it is 0.14 wide and 100 high. A pool
    // is dropped when too thin, as with 13 + 13 = 26 points, which would be 0.26 wide. A pool's
    // cell carries the index of the folder whose children it gathers.
    const struct {
        const char* name;
        std::vector<TreeShape> children;
        std::vector<int32_t> cellNodes;
        int pooled;
        int64_t pooledSize;
    } cases[] = {
        {"exactly the minimum keeps its cell", {file(9986), file(14)}, {1, 2}, 0, 0},
        {"just below is pooled with all smaller ones", withTail({file(8986), file(14)}), {1, 2, 0}, 77, 1000},
        {"a pool too thin to see gives no cell", {file(9974), file(13), file(13)}, {1}, 0, 0},
        {"everything small becomes one aggregate", files(1000, 10), {0}, 1000, 10000},
        {"small children between large ones are pooled; the large keep size order",
         {file(10), file(7000), file(10), file(2960), file(10), file(10)},
         {2, 4, 0},
         4,
         40},
    };
    for (const auto& c : cases) {
        const auto tree = build(folder(c.children));
        const auto cells = Treemap::layout(*tree, 0, r);
        std::vector<int32_t> nodes;
        for (const auto& cell : cells) nodes.push_back(cell.node);
        EXPECT_EQ(nodes, c.cellNodes) << c.name;
        // The pool comes after the kept children, even when it is larger than one of them, as with
        // 1000 against 14. Without a pool the last cell is an ordinary one, and both aggregate
        // values are 0.
        const TreemapCell& last = cells.back();
        EXPECT_EQ(last.aggregateCount, c.pooled) << c.name;
        EXPECT_EQ(last.aggregateSize, c.pooledSize) << c.name;
        if (c.pooled > 0) {
            EXPECT_TRUE(last.isLeaf);
            EXPECT_EQ(last.depth, 1);
        }
    }
    const auto all = Treemap::layout(*build(folder(files(1000, 10))), 0, r);
    // With no child large enough for its own cell, the pool takes the whole content.
    EXPECT_EQ(all.front().rect, (Rect{1.5, 1.5, 100, 100}));
}

TEST(TreemapTest, RemovedNodesAndFurtherHardLinksTakeNoPart) {
    const auto tree =
        build(folder({file(500, NodeFlags::removed), file(300), file(700, NodeFlags::hardLinkDuplicate),
                      file(100), folder({file(50)}, NodeFlags::removed)}));
    // Nodes 1, 3 and 5 drop out, leaving 300 + 100 bytes on a content of 400 by 100, or 100 square
    // points for each byte. If a dropped node still counted in the total, these areas would
    // shrink.
    const auto cells = Treemap::layout(*tree, 0, {0, 0, 403, 103});
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].node, 2);
    EXPECT_EQ(cells[1].node, 4);
    // The two kept files share the whole content: 300 and 100 of 400.
    EXPECT_NEAR(cells[0].rect.width * cells[0].rect.height, 30000, 1e-6);
    EXPECT_NEAR(cells[1].rect.width * cells[1].rect.height, 10000, 1e-6);
}

TEST(TreemapTest, SizeKindChoosesTheAreas) {
    TreeShape small = file(100);
    small.logical = 900;
    // By allocated size node 1 leads with 300 against 100; by logical size node 2 leads with 900.
    // The first cell is the largest, so it shows which size was used.
    const auto tree = build(folder({file(300), small}));
    TreemapOptions options;
    EXPECT_EQ(Treemap::layout(*tree, 0, bounds, options).front().node, 1);
    options.sizeKind = SizeKind::logical;
    EXPECT_EQ(Treemap::layout(*tree, 0, bounds, options).front().node, 2);
}

TEST(TreemapTest, VisibleAreaCullsCellsAndSubtrees) {
    // Two equal folders side by side: the left one at x < 101.5, the right one after it.
    const auto tree = build(folder({folder(files(4, 100)), folder(files(4, 100))}));
    const Rect r{0, 0, 203, 103};
    TreemapOptions options;
    const size_t everything = Treemap::layout(*tree, 0, r, options).size();
    // Two folder frames with four files each; the root has no cell.
    EXPECT_EQ(everything, 10u);

    options.visible = Rect{500, 500, 10, 10};
    EXPECT_TRUE(Treemap::layout(*tree, 0, r, options).empty());

    // The visible part ends at x = 50 and the right folder starts at 101.5, so that folder and its
    // four files are skipped.
    options.visible = Rect{0, 0, 50, 103};
    const auto left = Treemap::layout(*tree, 0, r, options);
    ASSERT_FALSE(left.empty());
    for (const auto& cell : left) EXPECT_TRUE(cell.rect.intersects(*options.visible)) << cell.node;
    EXPECT_LT(left.size(), everything);

    // A visible rectangle that only touches the picture's edge does not intersect it.
    options.visible = Rect{203, 0, 10, 103};
    EXPECT_TRUE(Treemap::layout(*tree, 0, r, options).empty());
}

// Equal cells must have equal hashes for unordered containers to find them. The aggregate size
// takes part in the comparison, so a cell differing in nothing else is kept as a second element of
// the set.
TEST(TreemapTest, EqualCellsHashEqually) {
    const TreemapCell a{3, {1, 2, 3, 4}, 1, true, 2, 20};
    TreemapCell b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TreemapCell>{}(a), std::hash<TreemapCell>{}(b));
    b.aggregateSize = 21;
    EXPECT_NE(a, b);
    const std::unordered_set<TreemapCell> set{a, b};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
} // namespace pelx
