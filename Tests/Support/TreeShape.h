#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileScanner/ScanTree.h"

namespace pelx::test {

/// One entry of a scan tree written by hand: a folder when it has children or the directory
/// flag, else a leaf whose kind its flags tell (a regular file without symlink or special).
/// Plain data, so shapes nest as literals; `file` and `folder` cover the usual cases.
struct TreeShape {
    std::string name = {}; ///< raw name bytes; ignored for the root, which is named by its path
    int64_t allocated = 0; ///< a leaf's allocated bytes; a folder's own, the roll-up adds to it
    NodeFlags flags = {};  ///< directory is added for a shape with children
    std::vector<TreeShape> children = {};
    int64_t modified = 0;                    ///< whole seconds since 1970 UTC
    int64_t logical = -1;                    ///< logical bytes; -1: the same as `allocated`
    std::optional<int64_t> privateSize = {}; ///< nothing: `allocated` for a leaf, 0 for a folder
    std::optional<uint32_t> files = {};      ///< nothing: 1 for a regular file, 0 otherwise
    uint64_t fileID = 0;

    [[nodiscard]] static TreeShape file(std::string name, int64_t allocated = 0, NodeFlags flags = {});
    [[nodiscard]] static TreeShape folder(std::string name, std::vector<TreeShape> children,
                                          NodeFlags flags = {});
    [[nodiscard]] bool isFolder() const;
};

/// Lays `root` out as a scan does: node 0 the root (at `rootPath`, device 1), breadth first,
/// each folder's children contiguous and after it, their names back to back. Every node
/// carries its shape's own values: folders hold no totals until `rollUp`. The tree's
/// reservation is sized to the shape. Throws std::length_error when the tree cannot hold it.
[[nodiscard]] std::unique_ptr<ScanTree> layOut(const TreeShape& root, std::string rootPath = "/r");

/// Adds every node's sizes and file count into its parent, deepest first, as a scan's last
/// step does: a hard-link duplicate adds its file count only, a private size adds only when
/// positive, and a node flagged removed adds nothing (as `markRemoved` would have left it).
void rollUp(ScanTree& tree);

/// `layOut` then `rollUp`.
[[nodiscard]] std::unique_ptr<ScanTree> buildTree(const TreeShape& root, std::string rootPath = "/r");

} // namespace pelx::test
