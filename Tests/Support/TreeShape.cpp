/*
 * Turns a nested literal of shapes into a real `ScanTree`, so tests can state a tree by hand and
 * still exercise the scanner's own layout. `layOut` measures the shape, reserves room and appends
 * nodes breadth first; `rollUp` then adds totals upwards and depends on that order. `buildTree`
 * runs the two in sequence.
 */
#include "Support/TreeShape.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <utility>

namespace pelx::test {

namespace {

constexpr NodeFlags notRegular{NodeFlags::directory, NodeFlags::symlink, NodeFlags::special};

// Adds to the two counters, so the caller must start them at zero. The root's name is counted
// although `layOut` never appends it, which only makes the reservation a little larger.
void count(const TreeShape& shape, size_t& nodes, size_t& nameBytes) {
    ++nodes;
    nameBytes += shape.name.size();
    for (const TreeShape& child : shape.children) count(child, nodes, nameBytes);
}

// Resolves a shape's defaults into plain values. The directory flag is settled first because the
// private size and the file count depend on it: a 10-byte regular file gets private size 10 and
// count 1, a folder gets 0 and 0.
ScanNode nodeOf(const TreeShape& shape, int32_t parent) {
    ScanNode node;
    node.flags = shape.flags;
    if (shape.isFolder()) node.flags.insert(NodeFlags::directory);
    const bool folder = node.flags.contains(NodeFlags::directory);
    node.parent = parent;
    node.allocatedSize = shape.allocated;
    node.logicalSize = shape.logical < 0 ? shape.allocated : shape.logical;
    node.privateSize = shape.privateSize.value_or(folder ? 0 : shape.allocated);
    node.fileCount = shape.files.value_or(node.flags.intersects(notRegular) ? 0 : 1);
    node.modified = shape.modified;
    node.fileID = shape.fileID;
    return node;
}

} // namespace

TreeShape TreeShape::file(std::string name, int64_t allocated, NodeFlags flags) {
    return {.name = std::move(name), .allocated = allocated, .flags = flags};
}

TreeShape TreeShape::folder(std::string name, std::vector<TreeShape> children, NodeFlags flags) {
    return {.name = std::move(name), .flags = flags | NodeFlags::directory, .children = std::move(children)};
}

bool TreeShape::isFolder() const { return flags.contains(NodeFlags::directory) || !children.empty(); }

std::unique_ptr<ScanTree> layOut(const TreeShape& root, std::string rootPath) {
    size_t nodes = 0, nameBytes = 0;
    count(root, nodes, nameBytes);
    auto tree = std::make_unique<ScanTree>(std::move(rootPath), 1, std::max<size_t>(nodes, 64),
                                           std::max<size_t>(nameBytes, 4096));
    if (!tree->reserve(1, 0)) throw std::length_error("scan tree: no room for the root");
    tree->appendNode(nodeOf(root, -1));
    // The queue points into the caller's shapes, which stay unchanged for the whole call.
    std::deque<std::pair<const TreeShape*, int32_t>> pending{{&root, ScanTree::root}};
    while (!pending.empty()) {
        const auto [shape, index] = pending.front();
        pending.pop_front();
        if (shape->children.empty()) continue;
        size_t childNameBytes = 0;
        for (const TreeShape& child : shape->children) childNameBytes += child.name.size();
        if (!tree->reserve(shape->children.size(), childNameBytes))
            throw std::length_error("scan tree: no room for the children of " + tree->path(index));
        // The children are appended next without a break, so the current count is the index of the
        // first one. For a root holding a (with child b) and c, the nodes are root 0, a 1, c 2, b
        // 3, and a's childStart is 3.
        tree->mutableNode(index).childStart = tree->count();
        tree->mutableNode(index).childCount = static_cast<int32_t>(shape->children.size());
        for (const TreeShape& child : shape->children) {
            ScanNode node = nodeOf(child, index);
            node.nameOffset = tree->appendName(child.name);
            node.nameLength = static_cast<uint16_t>(child.name.size());
            pending.emplace_back(&child, tree->appendNode(node));
        }
    }
    return tree;
}

void rollUp(ScanTree& tree) {
    // A parent's index is lower than its children's, so walking backwards completes a node before
    // it is added to its own parent. In a tree with root 0, a 1, c 2 and b 3, b goes into a before
    // a goes into the root.
    for (int32_t i = tree.count() - 1; i > ScanTree::root; --i) {
        const ScanNode node = tree[i];
        if (node.flags.contains(NodeFlags::removed)) continue;
        ScanNode& parent = tree.mutableNode(node.parent);
        parent.fileCount += node.fileCount;
        if (node.flags.contains(NodeFlags::hardLinkDuplicate)) continue;
        parent.logicalSize += node.logicalSize;
        parent.allocatedSize += node.allocatedSize;
        if (node.privateSize > 0) parent.privateSize += node.privateSize;
    }
}

std::unique_ptr<ScanTree> buildTree(const TreeShape& root, std::string rootPath) {
    auto tree = layOut(root, std::move(rootPath));
    rollUp(*tree);
    return tree;
}

} // namespace pelx::test
