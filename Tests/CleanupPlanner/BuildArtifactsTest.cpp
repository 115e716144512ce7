#include <gtest/gtest.h>

#include <deque>

#include "CleanupPlanner/CleanupCatalog.h"
#include "FileScanner/FileScanner.h"
#include "FileScanner/ScanTree.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

constexpr int64_t MiB = 1 << 20;
constexpr int64_t minimum = 20 * MiB;

// A hand-made entry of a scan: a folder when it has children or `folder` is set.
struct Entry {
    std::string name;
    int64_t allocated = 0;
    std::vector<Entry> children = {};
    NodeFlags flags = {};
    bool folder = false;
};

Entry dir(std::string name, std::vector<Entry> children, int64_t allocated = 0, NodeFlags flags = {}) {
    return {std::move(name), allocated, std::move(children), flags, true};
}
Entry file(std::string name, int64_t allocated = 4096) { return {std::move(name), allocated}; }

// Lays the entries out as the scanner does: children contiguous, after their parent.
std::unique_ptr<ScanTree> makeTree(const std::string& rootPath, std::vector<Entry> top) {
    auto tree = std::make_unique<ScanTree>(rootPath, 1, 4096, 1 << 16);
    EXPECT_TRUE(tree->reserve(1, 0));
    ScanNode root;
    root.flags = NodeFlags::directory;
    root.parent = -1;
    tree->appendNode(root);
    std::deque<std::pair<int32_t, const std::vector<Entry>*>> queue{{ScanTree::root, &top}};
    while (!queue.empty()) {
        const auto [parent, entries] = queue.front();
        queue.pop_front();
        tree->mutableNode(parent).childStart = tree->count();
        tree->mutableNode(parent).childCount = static_cast<int32_t>(entries->size());
        for (const Entry& entry : *entries) {
            EXPECT_TRUE(tree->reserve(1, entry.name.size()));
            ScanNode node;
            node.nameOffset = tree->appendName(entry.name);
            node.nameLength = static_cast<uint16_t>(entry.name.size());
            node.flags = entry.flags;
            if (entry.folder) node.flags.insert(NodeFlags::directory);
            node.parent = parent;
            node.allocatedSize = entry.allocated;
            node.logicalSize = entry.allocated / 2;
            node.privateSize = -1;
            node.fileCount = entry.folder ? 3 : 1;
            node.modified = 1'700'000'000;
            node.fileID = 77;
            const int32_t index = tree->appendNode(node);
            if (!entry.children.empty()) queue.emplace_back(index, &entry.children);
        }
    }
    return tree;
}

std::vector<std::string> pathsOf(const std::vector<CleanupItem>& items) {
    std::vector<std::string> paths;
    for (const CleanupItem& item : items) paths.push_back(item.path);
    return paths;
}

using Paths = std::vector<std::string>;

TEST(BuildArtifactsTest, FolderBesideItsManifestIsProposedFromTheTreeAlone) {
    const auto tree =
        makeTree("/home/u", {dir("web", {file("package.json"), dir("node_modules", {}, 20 * MiB)})});
    const std::vector<CleanupItem> items = CleanupCatalog::buildArtifacts(*tree, minimum);
    ASSERT_EQ(items.size(), 1u);
    const CleanupItem& item = items[0];
    EXPECT_EQ(item.path, "/home/u/web/node_modules");
    EXPECT_EQ(item.owner, "Node.js");
    EXPECT_EQ(item.category, CleanupCategory::developer);
    EXPECT_EQ(item.risk, Risk::review);
    EXPECT_EQ(item.reason, "Build or dependency folder (node_modules) found next to its project manifest.");
    EXPECT_EQ(item.regeneration, "Reinstalled with npm, yarn or pnpm install");
    EXPECT_EQ(item.measurement.allocated, 20 * MiB);
    EXPECT_EQ(item.measurement.logical, 10 * MiB);
    EXPECT_EQ(item.measurement.privateSize, -1);
    EXPECT_EQ(item.measurement.files, 3);
    EXPECT_EQ(item.measurement.modified, Date(std::chrono::seconds(1'700'000'000)));
    EXPECT_TRUE(item.measurement.isDirectory);
    EXPECT_EQ(item.measurement.fileID, 77u);
    EXPECT_FALSE(item.measurement.incomplete);
    EXPECT_TRUE(item.closeFirst.empty());
}

TEST(BuildArtifactsTest, MatchingFollowsManifestsSizeAndPlace) {
    struct Case {
        const char* name;
        std::vector<Entry> top;
        Paths expected;
    };
    const Case cases[] = {
        {"one byte below the minimum is neither proposed nor searched",
         {dir("p", {file("package.json"),
                    dir("node_modules", {dir("q", {file("package.json"), dir("node_modules", {}, 30 * MiB)})},
                        minimum - 1)})},
         {}},
        {"without a manifest it is searched inside",
         {dir("node_modules", {dir("dep", {file("package.json"), dir("node_modules", {}, 30 * MiB)})},
              40 * MiB)},
         {"/r/node_modules/dep/node_modules"}},
        {"nothing inside a proposed folder is proposed",
         {file("package.json"),
          dir("node_modules", {dir("x", {file("package.json"), dir("node_modules", {}, 30 * MiB)})},
              40 * MiB)},
         {"/r/node_modules"}},
        {"no manifest needed",
         {dir("DerivedData", {}, 30 * MiB), dir("src", {dir("__pycache__", {}, 25 * MiB)})},
         {"/r/DerivedData", "/r/src/__pycache__"}},
        {"either target manifest",
         {dir("a", {file("Cargo.toml"), dir("target", {}, 21 * MiB)}),
          dir("b", {file("pom.xml"), dir("target", {}, 22 * MiB)})},
         {"/r/b/target", "/r/a/target"}},
        {"a manifest may be a folder or a link",
         {dir("a", {dir("package.json", {}), dir("node_modules", {}, 21 * MiB)}),
          dir("b", {{"Cargo.toml", 0, {}, NodeFlags::symlink}, dir("target", {}, 22 * MiB)})},
         {"/r/b/target", "/r/a/node_modules"}},
        {"manifest names are case-sensitive", {file("Package.json"), dir("node_modules", {}, 30 * MiB)}, {}},
        {"inside a Library folder",
         {dir("Library", {dir("p", {file("package.json"), dir("node_modules", {}, 30 * MiB)})})},
         {}},
        {"dot folders are not entered, except .build",
         {dir(".hidden", {dir("DerivedData", {}, 30 * MiB)}),
          dir(".build", {dir("DerivedData", {}, 31 * MiB)}), file("Package.json")},
         {"/r/.build/DerivedData"}},
        {".build beside Package.swift is a match",
         {file("Package.swift"), dir(".build", {dir("DerivedData", {}, 31 * MiB)}, 40 * MiB)},
         {"/r/.build"}},
        {".gradle without a manifest is not entered",
         {dir(".gradle", {dir("DerivedData", {}, 30 * MiB)}, 30 * MiB)},
         {}},
        {".gradle beside settings.gradle",
         {file("settings.gradle"), dir(".gradle", {}, 30 * MiB)},
         {"/r/.gradle"}},
        {"packages are not entered",
         {dir("Tool.app", {dir("DerivedData", {}, 30 * MiB)}, 30 * MiB, NodeFlags::package)},
         {}},
        {"removed folders are neither entered nor proposed",
         {dir("gone", {dir("DerivedData", {}, 30 * MiB)}, 30 * MiB, NodeFlags::removed),
          dir("DerivedData", {}, 30 * MiB, NodeFlags::removed)},
         {}},
        {"a file with a table name is no match", {file("package.json"), file("node_modules", 30 * MiB)}, {}},
    };
    for (const Case& c : cases) {
        const auto tree = makeTree("/r", c.top);
        EXPECT_EQ(pathsOf(CleanupCatalog::buildArtifacts(*tree, minimum)), c.expected) << c.name;
    }
}

TEST(BuildArtifactsTest, WholeDiskScanLeavesOutTheSystemLibrary) {
    const auto tree =
        makeTree("/", {dir("Library", {dir("Developer", {dir("DerivedData", {}, 30 * MiB)})}),
                       dir("home", {dir("p", {file("Cargo.toml"), dir("target", {}, 25 * MiB)})})});
    EXPECT_EQ(pathsOf(CleanupCatalog::buildArtifacts(*tree, minimum)), Paths{"/home/p/target"});
}

TEST(BuildArtifactsTest, RealScanOfProjectsBesideAndWithoutManifests) {
    test::TempDir root;
    root.writeFile("web/package.json", "{}");
    root.writeFile("web/node_modules/left-pad/index.js", std::string(20000, 'x'));
    root.writeFile("loose/node_modules/dep/package.json", "{}");
    root.writeFile("loose/node_modules/dep/node_modules/inner/index.js", std::string(9000, 'x'));
    root.writeFile("Library/app/package.json", "{}");
    root.writeFile("Library/app/node_modules/x.js", std::string(9000, 'x'));
    root.writeFile("Tool.app/Contents/DerivedData/x", std::string(9000, 'x'));
    root.writeFile("rust/Cargo.toml", "");
    root.writeFile("rust/target/debug/app", std::string(50000, 'x'));

    const ScanResult scan = FileScanner(root.path()).run();
    const std::vector<CleanupItem> items = CleanupCatalog::buildArtifacts(*scan.tree, 1);
    EXPECT_EQ(pathsOf(items), (Paths{root / "rust/target", root / "web/node_modules",
                                     root / "loose/node_modules/dep/node_modules"}));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].owner, "Cargo / Maven");
    EXPECT_GE(items[0].measurement.allocated, 50000);
    EXPECT_EQ(items[0].measurement.files, 1);
}

} // namespace
} // namespace pelx
