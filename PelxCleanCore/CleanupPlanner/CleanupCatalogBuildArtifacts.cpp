/*
 * Finds build and dependency folders in a finished scan by walking its tree depth first with an
 * explicit stack. For each folder, the children still present are gathered in a map by name, which
 * serves both as the list of candidates and as the set of siblings in which a manifest is looked
 * up. A child that matches a row of the table becomes a cleanup item or is dropped; other folders
 * go on the stack.
 */
#include <algorithm>
#include <chrono>
#include <string_view>
#include <sys/stat.h>

#include "CleanupPlanner/CleanupCatalog.h"
#include "FileScanner/ScanTree.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::CleanupCatalog {

namespace {

struct BuildFolder {
    std::string_view name;
    std::vector<std::string_view> manifests; ///< any one suffices; none: no manifest needed
    std::string owner;
    std::string regeneration;
};

// Built at every call rather than kept static, because the regeneration texts pass through L and
// have to follow the current localisation.
std::vector<BuildFolder> buildFolderTable() {
    return {
        {"node_modules", {"package.json"}, "Node.js", L("Reinstalled with npm, yarn or pnpm install")},
        {".build", {"Package.swift"}, "Swift Package Manager", L("Rebuilt by swift build")},
        {"target", {"Cargo.toml", "pom.xml"}, "Cargo / Maven", L("Rebuilt by the next build")},
        {"DerivedData", {}, "Xcode", L("Rebuilt by Xcode")},
        {".gradle",
         {"build.gradle", "build.gradle.kts", "settings.gradle"},
         "Gradle",
         L("Recreated by Gradle")},
        {"__pycache__", {}, "Python", L("Recreated when the modules are imported")},
    };
}

// The row whose folder `name` matches and whose manifest stands among `siblings`, if any.
template <typename Siblings>
const BuildFolder* matchingRow(const std::vector<BuildFolder>& table, std::string_view name,
                               const Siblings& siblings) {
    for (const BuildFolder& row : table) {
        if (row.name != name) continue;
        if (row.manifests.empty()) return &row;
        for (std::string_view manifest : row.manifests)
            if (siblings.contains(manifest)) return &row;
        // A folder name has one row in the table, so once its manifests are missing no later row
        // can match: "target" without Cargo.toml or pom.xml is an ordinary folder.
        return nullptr;
    }
    return nullptr;
}

// The measurement is copied from the scan's node, so sizes, file count and modification time are
// those of the scan and may be older than the disk.
CleanupItem makeItem(const ScanTree& tree, int32_t index, std::string path, const BuildFolder& row) {
    const ScanNode node = tree[index];
    Measurement measurement;
    measurement.logical = node.logicalSize;
    measurement.allocated = node.allocatedSize;
    measurement.privateSize = node.privateSize;
    measurement.files = node.fileCount;
    measurement.modified = Date(std::chrono::seconds(node.modified));
    measurement.isDirectory = true;
    measurement.fileID = node.fileID;
    measurement.fileType = S_IFDIR;
    measurement.incomplete = false;
    return CleanupItem{
        .path = std::move(path),
        .category = CleanupCategory::developer,
        .risk = Risk::review,
        .reason =
            L("Build or dependency folder (%@) found next to its project manifest.", std::string(row.name)),
        .consequence =
            L("The project must reinstall or rebuild before it runs again. If the project is active, "
              "wait until you are done."),
        .measurement = measurement,
        .owner = row.owner,
        .regeneration = row.regeneration,
        .closeFirst = {},
        .verifyAgainst = std::nullopt,
        .confidenceNote = std::nullopt,
    };
}

} // namespace

std::vector<CleanupItem> buildArtifacts(const ScanTree& tree, int64_t minimumSize) {
    const std::vector<BuildFolder> table = buildFolderTable();
    std::vector<CleanupItem> items;
    if (tree.count() == 0) return items;
    std::vector<int32_t> stack{ScanTree::root};
    // The keys are views, not copies, so the names they point to must stay in place while a folder
    // is handled. The map is reused for each folder.
    std::unordered_map<std::string_view, int32_t> byName;
    while (!stack.empty()) {
        const int32_t index = stack.back();
        stack.pop_back();
        const NodeFlags flags = tree[index].flags;
        if (!flags.contains(NodeFlags::directory) ||
            flags.intersects({NodeFlags::package, NodeFlags::removed}))
            continue;

        // Raw name bytes: manifests and folder names are compared byte for byte. What a cleanup
        // already removed neither stands beside a folder nor is proposed again.
        byName.clear();
        for (int32_t child : tree.children(index))
            if (!tree[child].flags.contains(NodeFlags::removed)) byName.emplace(tree.nameBytes(child), child);
        // The map has no fixed order, which is why items of equal size come out in no set order
        // despite the stable sort below.
        for (const auto& [name, child] : byName) {
            const ScanNode node = tree[child];
            if (!node.flags.contains(NodeFlags::directory)) continue;
            if (const BuildFolder* row = matchingRow(table, name, byName)) {
                // A match is never searched inside, whether or not it is proposed.
                if (node.allocatedSize < minimumSize) continue;
                // The path is built after the size test, so folders too small to propose do not
                // cost one.
                std::string path = tree.path(child);
                if (path.find("/Library/") != std::string::npos) continue;
                items.push_back(makeItem(tree, child, std::move(path), *row));
            } else if (!name.starts_with('.') || name == ".build") {
                // Hidden folders are not searched, with one exception: a ".build" that has no
                // Package.swift beside it. A "node_modules" without package.json is also searched
                // like any other folder.
                stack.push_back(child);
            }
        }
    }
    std::ranges::stable_sort(items, std::greater<>(),
                             [](const CleanupItem& i) { return i.measurement.allocated; });
    return items;
}

} // namespace pelx::CleanupCatalog
