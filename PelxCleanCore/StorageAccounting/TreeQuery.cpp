#include "StorageAccounting/TreeQuery.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "Base/Utf8.h"
#include "StorageAccounting/MinHeap.h"

namespace pelx::TreeQuery {
namespace {

int64_t wholeSeconds(Date date) {
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

// No package context yet, for `contentCategories`.
constexpr int8_t outsidePackages = -1;

// Per node, the category its contents take from the packages around them: application when the
// node or an ancestor is an application bundle, else the innermost package's own category, else
// `outsidePackages`. One pass, because every parent comes before its children.
std::vector<int8_t> contentCategories(const ScanTree& tree) {
    const std::span<const ScanNode> nodes = tree.nodes();
    std::vector<int8_t> context(nodes.size(), outsidePackages);
    constexpr auto application = static_cast<int8_t>(FileCategory::application);
    for (int32_t i = 0; i < static_cast<int32_t>(nodes.size()); ++i) {
        const int8_t inherited = i == ScanTree::root ? outsidePackages : context[nodes[i].parent];
        if (inherited == application || !nodes[i].flags.contains(NodeFlags::package)) {
            context[i] = inherited;
        } else {
            const std::string extension = tree.fileExtension(i);
            context[i] = extension == "app" ? application : static_cast<int8_t>(fileCategoryOf(extension));
        }
    }
    return context;
}

} // namespace

std::vector<bool> packageMembership(const ScanTree& tree) {
    const std::span<const ScanNode> nodes = tree.nodes();
    std::vector<bool> inside(nodes.size(), false);
    for (size_t i = 1; i < nodes.size(); ++i) {
        const int32_t parent = nodes[i].parent;
        inside[i] = inside[parent] || nodes[parent].flags.contains(NodeFlags::package);
    }
    return inside;
}

std::vector<bool> leftOut(const ScanTree& tree, bool includePackageContents,
                          const std::vector<std::string>& folders) {
    const std::span<const ScanNode> nodes = tree.nodes();
    std::vector<bool> excluded(nodes.size(), false);
    for (const std::string& folder : folders)
        if (const std::optional<int32_t> index = tree.index(folder))
            excluded[static_cast<size_t>(*index)] = true;
    std::vector<bool> inside(nodes.size(), false);
    for (size_t i = 1; i < nodes.size(); ++i) {
        const auto parent = static_cast<size_t>(nodes[i].parent);
        inside[i] = inside[parent] || excluded[parent] ||
                    (!includePackageContents && nodes[parent].flags.contains(NodeFlags::package));
    }
    return inside;
}

std::vector<FileHit> largestFiles(const ScanTree& tree, const FileFilter& filter, int limit) {
    const std::vector<bool> insidePackage =
        filter.includePackageContents ? std::vector<bool>() : packageMembership(tree);
    const std::optional<int64_t> before =
        filter.modifiedBefore ? std::optional(wholeSeconds(*filter.modifiedBefore)) : std::nullopt;
    const std::optional<int64_t> after =
        filter.modifiedAfter ? std::optional(wholeSeconds(*filter.modifiedAfter)) : std::nullopt;
    const std::string needle = lowercased(filter.nameContains);
    const bool testsExtension = !filter.extensions.empty() || !filter.categories.empty();
    const bool allocated = filter.sizeKind == SizeKind::allocated;

    MinHeap heap(static_cast<size_t>(std::max(limit, 1)));
    tree.forEachFile(filter.under, [&](int32_t i, const ScanNode& n) {
        const int64_t size = allocated ? n.allocatedSize : n.logicalSize;
        if (size < filter.minimumSize || size > filter.maximumSize) return;
        if (heap.isFull() && heap.smallest() >= size) return;
        if (before && n.modified >= *before) return;
        if (after && n.modified < *after) return;
        if (!filter.includePackageContents && insidePackage[i]) return;
        if (testsExtension) {
            const std::string extension = tree.fileExtension(i);
            if (!filter.extensions.empty() && !filter.extensions.contains(extension)) return;
            if (!filter.categories.empty() && !filter.categories.contains(fileCategoryOf(extension))) return;
        }
        if (!needle.empty() && lowercased(tree.nameBytes(i)).find(needle) == std::string::npos) return;
        heap.insert({i, size});
    });
    return heap.sortedDescending();
}

std::vector<FileHit> largestFolders(const ScanTree& tree, int32_t under, int64_t minimumSize, int limit) {
    const std::span<const ScanNode> nodes = tree.nodes();
    MinHeap heap(static_cast<size_t>(std::max(limit, 1)));
    std::vector<int32_t> stack{under};
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        const ScanNode& n = nodes[i];
        if (!n.flags.contains(NodeFlags::directory) || n.flags.contains(NodeFlags::removed)) continue;
        if (i != under && n.allocatedSize >= minimumSize) heap.insert({i, n.allocatedSize});
        if (n.flags.contains(NodeFlags::package)) continue;
        for (int32_t child : tree.children(i)) {
            if (nodes[child].flags.contains(NodeFlags::directory)) stack.push_back(child);
        }
    }
    return heap.sortedDescending();
}

std::vector<CategoryTotal> categories(const ScanTree& tree, int32_t under) {
    const std::vector<int8_t> context = contentCategories(tree);
    std::array<CategoryTotal, allFileCategories.size()> totals{};
    tree.forEachFile(under, [&](int32_t i, const ScanNode& n) {
        if (n.flags.contains(NodeFlags::hardLinkDuplicate)) return;
        const int8_t around = context[n.parent];
        const FileCategory category = around == outsidePackages ? fileCategoryOf(tree.fileExtension(i))
                                                                : static_cast<FileCategory>(around);
        CategoryTotal& total = totals[static_cast<size_t>(category)];
        total.logical += n.logicalSize;
        total.allocated += n.allocatedSize;
        total.files += 1;
    });
    std::vector<CategoryTotal> result;
    for (FileCategory category : allFileCategories) {
        CategoryTotal total = totals[static_cast<size_t>(category)];
        if (total.files == 0) continue;
        total.category = category;
        result.push_back(total);
    }
    std::stable_sort(result.begin(), result.end(), [](const CategoryTotal& a, const CategoryTotal& b) {
        return a.allocated > b.allocated;
    });
    return result;
}

} // namespace pelx::TreeQuery
