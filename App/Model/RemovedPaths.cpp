/*
 * Turns a deletion report into a lookup of what left the disk. The constructor fills the set, the
 * ordered list and the shortest length together, and `gone` relies on the first and last of these.
 */
#include "Model/RemovedPaths.h"

#include <algorithm>

namespace pelx {

RemovedPaths::RemovedPaths(const DeletionReport& report, const ScanTree* tree) : lookedUp_(tree) {
    for (const DeletionRecord& record : report.records)
        if (record.status == DeletionStatus::movedToTrash ||
            record.status == DeletionStatus::permanentlyDeleted)
            if (set_.insert(record.path).second) {
                inOrder_.push_back(record.path);
                shortest_ = std::min(shortest_, record.path.size());
            }
    // Paths the tree does not know are skipped, so `nodes_` can be shorter than `inOrder_` and
    // their positions need not match.
    if (tree != nullptr) nodes_ = nodesOf(*tree, inOrder_);
}

std::vector<int32_t> RemovedPaths::nodesOf(const ScanTree& tree, const std::vector<std::string>& paths) {
    std::vector<int32_t> nodes;
    for (const std::string& path : paths)
        if (const std::optional<int32_t> node = tree.index(path)) nodes.push_back(*node);
    return nodes;
}

// With only "/a/b" removed, `shortest_` is 4: "/a/b/c/d" tries "/a/b/c", then finds "/a/b", while
// "/a/bc" has its last slash at 2 and stops at once.
bool RemovedPaths::gone(std::string_view path) const {
    if (set_.find(path) != set_.end()) return true;
    // A folder shorter than every removed path cannot be one of them.
    for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash >= shortest_ && slash > 0;
         slash = path.rfind('/', slash - 1))
        if (set_.find(path.substr(0, slash)) != set_.end()) return true;
    return false;
}

} // namespace pelx
