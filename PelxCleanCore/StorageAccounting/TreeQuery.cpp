/*
 * Answers size questions about a scan tree by walking its flat node array. Facts that depend on
 * ancestors (inside a package, left out, inherited category) are first worked out into a vector
 * with one entry per node, in a forward pass that relies on parents having lower indexes than
 * their children. The rankings then test candidates against such a vector and feed a bounded heap,
 * while the category queries add up sizes per category. Entries are matched to nodes by index, so
 * a vector belongs to the tree it was made from.
 */
#include "StorageAccounting/TreeQuery.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "Base/Utf8.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Trash/TrashFolder.h"
#include "StorageAccounting/MinHeap.h"

namespace pelx::TreeQuery {
namespace {

// `duration_cast` cuts toward zero, so 99.7 seconds becomes 99.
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
        // Application is sticky: nothing below an application bundle is judged again. Another
        // inherited category gives way at a nested package, so an "app" bundle inside a different
        // package turns its own contents to application.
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
        // The parent's flag is tested, not the node's own, so a package folder stays false while
        // its children become true.
        inside[i] = inside[parent] || nodes[parent].flags.contains(NodeFlags::package);
    }
    return inside;
}

// Works in two stages. Places are first marked by path or identity, and the program's own files
// are gathered as pairs of folder node and name; then one forward pass spreads the marks downwards
// and tests names.
std::vector<bool> leftOut(const ScanTree& tree, bool includePackageContents, const LeftOutPlaces& places) {
    const std::span<const ScanNode> nodes = tree.nodes();
    std::vector<bool> out(nodes.size(), false);
    if (nodes.empty()) return out;
    // `packageFolders` may refer to `none`, so `none` has to live as long as that reference.
    const std::vector<std::string> none;
    const std::vector<std::string>& packageFolders = includePackageContents ? none : places.packageFolders;
    for (const std::vector<std::string>* folders : {&places.excludedFolders, &packageFolders})
        for (const std::string& folder : *folders)
            if (const std::optional<int32_t> index = tree.index(folder))
                out[static_cast<size_t>(*index)] = true;

    // The program's own files, each with the files beside it that carry its name.
    std::vector<std::pair<int32_t, std::string>> ownFiles;
    // Kept as folder and name rather than as a node, so neighbours carrying the name are found
    // even when the file itself is not in the tree.
    for (const std::string& file : places.ownFiles)
        if (const std::optional<int32_t> folder = tree.index(parentPath(file)))
            ownFiles.emplace_back(*folder, lastPathComponent(file));
    // Its folders, and those of its files, by identity, whatever name the tree reached them by.
    if (!places.ownFolders.empty())
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i].flags.contains(NodeFlags::directory)) continue;
            for (const LeftOutPlaces::OwnFolder& own : places.ownFolders) {
                // Inode numbers are unique only within one file system, so the device has to match
                // as well.
                if (nodes[i].fileID != own.inode || tree.device(static_cast<int32_t>(i)) != own.device)
                    continue;
                // An entry without a file name marks the folder itself; one with a name leaves the
                // folder in and adds a pair to look for among its children.
                if (own.file.empty())
                    out[i] = true;
                else
                    ownFiles.emplace_back(static_cast<int32_t>(i), own.file);
            }
        }
    const auto isOwnFile = [&](size_t i) {
        return std::ranges::any_of(ownFiles, [&](const std::pair<int32_t, std::string>& own) {
            if (nodes[i].parent != own.first) return false;
            const std::string_view name = tree.nameBytes(static_cast<int32_t>(i));
            // With the own name "data.db", the names "data.db", "data.db-wal" and "data.db.bak"
            // match, but "data.dbx" does not. The length test comes first so that the index after
            // the prefix exists.
            return name == own.second || (name.starts_with(own.second) && name.size() > own.second.size() &&
                                          (name[own.second.size()] == '-' || name[own.second.size()] == '.'));
        });
    };

    // The root may itself lie in a place: every node then does.
    const std::string& rootPath = tree.rootPath();
    // Covers places above the root, which have no node in the tree to mark.
    const auto holdsRoot = [&](const std::string& folder) { return isAtOrUnder(rootPath, folder); };
    const std::vector<std::string> rootPieces = pathComponents(rootPath);
    bool rootInTrash = false;
    // Components are tested in pairs because a Trash name can depend on the folder holding it, and
    // the match may be far above the root.
    for (size_t i = 0; i < rootPieces.size(); ++i)
        rootInTrash = rootInTrash || TrashFolder::isVolumeTrashName(i > 0 ? rootPieces[i - 1] : std::string(),
                                                                    rootPieces[i]);
    // Setting the root's entry is enough, since the loop below hands it on to the descendants.
    out[0] = out[0] || rootInTrash || std::ranges::any_of(places.excludedFolders, holdsRoot) ||
             std::ranges::any_of(packageFolders, holdsRoot);

    const std::string rootName = rootPieces.empty() ? std::string() : rootPieces.back();
    for (size_t i = 1; i < nodes.size(); ++i) {
        const int32_t parent = nodes[i].parent;
        // The parent's entry is already final here and stands for all ancestors, so looking one
        // level up is enough.
        if (out[static_cast<size_t>(parent)] ||
            (!includePackageContents && nodes[parent].flags.contains(NodeFlags::package)) || isOwnFile(i)) {
            out[i] = true;
        } else if (nodes[i].flags.contains(NodeFlags::directory)) {
            const std::string_view parentName = parent == ScanTree::root ? rootName : tree.nameBytes(parent);
            // Keeps a mark set earlier by path or identity, which the name test alone would
            // overwrite.
            out[i] =
                out[i] || TrashFolder::isVolumeTrashName(parentName, tree.nameBytes(static_cast<int32_t>(i)));
        }
    }
    return out;
}

std::vector<FileHit> largestFiles(const ScanTree& tree, const FileFilter& filter, int limit) {
    // Covers the whole tree even when `under` is a small folder, because a mark may come from
    // above it.
    const std::vector<bool> left = leftOut(tree, filter.includePackageContents, filter.places);
    const std::optional<int64_t> before =
        filter.modifiedBefore ? std::optional(wholeSeconds(*filter.modifiedBefore)) : std::nullopt;
    const std::optional<int64_t> after =
        filter.modifiedAfter ? std::optional(wholeSeconds(*filter.modifiedAfter)) : std::nullopt;
    const std::string needle = lowercased(filter.nameContains);
    const bool testsExtension = !filter.extensions.empty() || !filter.categories.empty();
    const bool allocated = filter.sizeKind == SizeKind::allocated;

    // Raising the limit to 1 also keeps a negative one from becoming a huge `size_t`.
    MinHeap heap(static_cast<size_t>(std::max(limit, 1)));
    tree.forEachFile(filter.under, [&](int32_t i, const ScanNode& n) {
        const int64_t size = allocated ? n.allocatedSize : n.logicalSize;
        if (size < filter.minimumSize || size > filter.maximumSize) return;
        // Once the heap is full, a file no larger than its smallest entry cannot get in, so it is
        // dropped before the costlier name tests. Using >= keeps the earlier of two equal files.
        if (heap.isFull() && heap.smallest() >= size) return;
        // The upper bound is exclusive and the lower one inclusive: with bounds of 100 and 200
        // seconds, a file modified at 100 passes and one at 200 does not.
        if (before && n.modified >= *before) return;
        if (after && n.modified < *after) return;
        if (left[i]) return;
        if (testsExtension) {
            const std::string extension = tree.fileExtension(i);
            // An empty set sets no condition. When both sets are filled, the file has to satisfy
            // both.
            if (!filter.extensions.empty() && !filter.extensions.contains(extension)) return;
            if (!filter.categories.empty() && !filter.categories.contains(fileCategoryOf(extension))) return;
        }
        if (!needle.empty() && lowercased(tree.nameBytes(i)).find(needle) == std::string::npos) return;
        heap.insert({i, size});
    });
    return heap.sortedDescending();
}

std::vector<FileHit> largestFolders(const ScanTree& tree, int32_t under, int64_t minimumSize, int limit,
                                    const LeftOutPlaces& places) {
    const std::span<const ScanNode> nodes = tree.nodes();
    const std::vector<bool> left = leftOut(tree, false, places);
    MinHeap heap(static_cast<size_t>(std::max(limit, 1)));
    // An explicit stack keeps deep folder nesting from using up the call stack.
    std::vector<int32_t> stack{under};
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        const ScanNode& n = nodes[i];
        // The start node is tested too, so a removed or left-out `under` gives an empty result.
        if (!n.flags.contains(NodeFlags::directory) || n.flags.contains(NodeFlags::removed) || left[i])
            continue;
        // The size test guards the insertion alone; a folder below the minimum is still descended
        // into.
        if (i != under && n.allocatedSize >= minimumSize) heap.insert({i, n.allocatedSize});
        // Placed after the insertion so that a package can itself be a result.
        if (n.flags.contains(NodeFlags::package)) continue;
        for (int32_t child : tree.children(i)) {
            if (nodes[child].flags.contains(NodeFlags::directory)) stack.push_back(child);
        }
    }
    return heap.sortedDescending();
}

namespace {

using Totals = std::array<CategoryTotal, allFileCategories.size()>;

// The enumerator's value is the slot index, so it must lie below `allFileCategories.size()`. The
// `category` field is not set here; `sorted` fills it in.
void add(Totals& totals, FileCategory category, const ScanNode& n) {
    CategoryTotal& total = totals[static_cast<size_t>(category)];
    total.logical += n.logicalSize;
    total.allocated += n.allocatedSize;
    total.files += 1;
}

/// The categories having a file, largest allocated first (equal ones in declaration order).
std::vector<CategoryTotal> sorted(const Totals& totals) {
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

// Uses the context of the parent folder, so `i` must have a parent. The extension is read just for
// files outside packages.
FileCategory categoryOf(const ScanTree& tree, const std::vector<int8_t>& context, int32_t i) {
    const int8_t around = context[tree[i].parent];
    return around == outsidePackages ? fileCategoryOf(tree.fileExtension(i))
                                     : static_cast<FileCategory>(around);
}

} // namespace

std::vector<CategoryTotal> categories(const ScanTree& tree, int32_t under) {
    // Built for the whole tree, since a package above `under` also decides the category of the
    // files below it.
    const std::vector<int8_t> context = contentCategories(tree);
    Totals totals{};
    tree.forEachFile(under, [&](int32_t i, const ScanNode& n) {
        // Skipping further links keeps shared bytes from being added twice.
        if (!n.flags.contains(NodeFlags::hardLinkDuplicate)) add(totals, categoryOf(tree, context, i), n);
    });
    return sorted(totals);
}

std::vector<int8_t> fileCategories(const ScanTree& tree) {
    const std::vector<int8_t> context = contentCategories(tree);
    // Nodes the walk does not visit keep this initial value.
    std::vector<int8_t> categories(tree.nodes().size(), notCounted);
    tree.forEachFile(ScanTree::root, [&](int32_t i, const ScanNode& n) {
        if (!n.flags.contains(NodeFlags::hardLinkDuplicate))
            categories[i] = static_cast<int8_t>(categoryOf(tree, context, i));
    });
    return categories;
}

std::vector<CategoryTotal> categories(const ScanTree& tree, const std::vector<int8_t>& fileCategories) {
    Totals totals{};
    // `forEachFile` passes over nodes removed by now, so stored categories stay usable after
    // removals. The vector must have an entry for each node of this tree.
    tree.forEachFile(ScanTree::root, [&](int32_t i, const ScanNode& n) {
        if (fileCategories[i] != notCounted) add(totals, static_cast<FileCategory>(fileCategories[i]), n);
    });
    return sorted(totals);
}

} // namespace pelx::TreeQuery
