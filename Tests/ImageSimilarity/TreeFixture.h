#pragma once

// Hand-built scan trees for the similar-image tests: entries laid out as the scanner lays them
// (a folder's children contiguous, after it), pointing at real files when the test needs them.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileScanner/ScanTree.h"

namespace pelx::test {

/// One entry of a tree to build. Folders have children; files have a size.
struct Entry {
    std::string name;
    int64_t size = 0;
    NodeFlags flags;
    std::vector<Entry> children;
    int64_t allocated = -1; ///< -1: same as `size`
    int64_t modified = 1'700'000'000;
};

inline Entry file(std::string name, int64_t size, NodeFlags flags = {}) {
    return Entry{std::move(name), size, flags, {}, -1, 1'700'000'000};
}
inline Entry folder(std::string name, std::vector<Entry> children, NodeFlags flags = NodeFlags::directory) {
    flags.insert(NodeFlags::directory);
    return Entry{std::move(name), 0, flags, std::move(children), -1, 0};
}

/// A finished tree rooted at `rootPath` with `children` under its root, laid out breadth first.
inline std::unique_ptr<ScanTree> buildTree(const std::string& rootPath, const std::vector<Entry>& children) {
    auto tree = std::make_unique<ScanTree>(rootPath, 1, size_t{1} << 16, size_t{1} << 22);
    (void)tree->reserve(1, 0);
    ScanNode root;
    root.flags = NodeFlags::directory;
    tree->appendNode(root);
    std::vector<std::pair<int32_t, const std::vector<Entry>*>> queue{{0, &children}};
    for (size_t q = 0; q < queue.size(); ++q) {
        const auto [parent, entries] = queue[q];
        if (!tree->reserve(entries->size(), 1 << 16)) return nullptr;
        tree->mutableNode(parent).childStart = tree->count();
        tree->mutableNode(parent).childCount = static_cast<int32_t>(entries->size());
        for (const Entry& e : *entries) {
            ScanNode node;
            node.nameOffset = tree->appendName(e.name);
            node.nameLength = static_cast<uint16_t>(e.name.size());
            node.flags = e.flags;
            node.parent = parent;
            node.fileCount = e.flags.contains(NodeFlags::directory) ? 0 : 1;
            node.logicalSize = e.size;
            node.allocatedSize = e.allocated < 0 ? e.size : e.allocated;
            node.modified = e.modified;
            const int32_t index = tree->appendNode(node);
            if (!e.children.empty()) queue.emplace_back(index, &e.children);
        }
    }
    return tree;
}

} // namespace pelx::test
