#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// The paths one report removed (moved to the Trash or deleted for good), and the test whether a
/// path is gone: equal to one of them or inside one ("/a/b" makes "/a/b/c" gone, not "/a/bc").
/// Optionally also their nodes in one scan tree, so the main thread marks the tree without
/// looking every path up.
///
/// Threading: a plain value. Built on any thread; building with a tree reads that tree, so no
/// one may mark it meanwhile (the model holds it as read).
class RemovedPaths {
public:
    /// The removed paths of `report`, in report order, once each; with `tree`, their nodes in it
    /// (paths outside the tree have none).
    explicit RemovedPaths(const DeletionReport& report, const ScanTree* tree = nullptr);

    [[nodiscard]] bool empty() const { return inOrder_.empty(); }
    [[nodiscard]] const std::vector<std::string>& paths() const { return inOrder_; }
    /// The nodes of the paths when they were looked up in `tree`; null otherwise.
    [[nodiscard]] const std::vector<int32_t>* nodesIn(const ScanTree* tree) const {
        return tree != nullptr && tree == lookedUp_ ? &nodes_ : nullptr;
    }

    /// The nodes of those of `paths` that lie in `tree`, in order.
    [[nodiscard]] static std::vector<int32_t> nodesOf(const ScanTree& tree,
                                                      const std::vector<std::string>& paths);

    /// One lookup for the path itself, then one per enclosing folder no shorter than the
    /// shortest removed path.
    [[nodiscard]] bool gone(std::string_view path) const;

    /// Drops the elements of `list` whose path is gone; true when any went.
    template <typename List>
    bool prune(List& list) const {
        return std::erase_if(list, [this](const auto& element) { return gone(element.path); }) > 0;
    }

private:
    /// Hashes texts and their views alike, so a path prefix is looked up without a copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::unordered_set<std::string, TextHash, std::equal_to<>> set_;
    std::vector<std::string> inOrder_;
    size_t shortest_ = std::string::npos; ///< length of the shortest removed path
    const ScanTree* lookedUp_ = nullptr;
    std::vector<int32_t> nodes_;
};

} // namespace pelx
