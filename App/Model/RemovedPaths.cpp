#include "Model/RemovedPaths.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace pelx {

RemovedPaths::RemovedPaths(const DeletionReport& report, const ScanTree* tree) : lookedUp_(tree) {
    for (const DeletionRecord& record : report.records)
        if (record.status == DeletionStatus::movedToTrash ||
            record.status == DeletionStatus::permanentlyDeleted)
            if (set_.insert(record.path).second) {
                inOrder_.push_back(record.path);
                shortest_ = std::min(shortest_, record.path.size());
            }
    if (tree != nullptr) nodes_ = nodesOf(*tree, inOrder_);
}

std::vector<int32_t> RemovedPaths::nodesOf(const ScanTree& tree, const std::vector<std::string>& paths) {
    // The tree finds a name by going through the folder's children. Removed paths often share
    // a folder (thousands of files of one folder), so each folder is looked up once and its
    // children are then found by name in a table made on first use.
    std::unordered_map<std::string_view, std::optional<int32_t>> folders;
    std::unordered_map<int32_t, std::unordered_map<std::string_view, int32_t>> childrenByName;
    std::vector<int32_t> nodes;
    for (const std::string& path : paths) {
        const std::string_view text = path;
        const size_t slash = text.rfind('/');
        const std::string_view folder =
            slash == std::string_view::npos ? std::string_view{} : text.substr(0, slash);
        const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
        auto [known, fresh] = folders.try_emplace(folder);
        if (fresh && !folder.empty()) known->second = tree.index(folder);
        if (!known->second || name.empty()) {
            // The root itself, or a path not in plain form: the tree's own lookup decides.
            if (const std::optional<int32_t> node = tree.index(path)) nodes.push_back(*node);
            continue;
        }
        auto [table, made] = childrenByName.try_emplace(*known->second);
        if (made)
            for (const int32_t child : tree.children(*known->second))
                table->second.try_emplace(tree.nameBytes(child), child);
        if (const auto child = table->second.find(name); child != table->second.end())
            nodes.push_back(child->second);
    }
    return nodes;
}

bool RemovedPaths::gone(std::string_view path) const {
    if (set_.find(path) != set_.end()) return true;
    // A folder shorter than every removed path cannot be one of them.
    for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash >= shortest_ && slash > 0;
         slash = path.rfind('/', slash - 1))
        if (set_.find(path.substr(0, slash)) != set_.end()) return true;
    return false;
}

} // namespace pelx
