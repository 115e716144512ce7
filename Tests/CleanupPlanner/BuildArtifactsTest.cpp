/*
 * Checks how CleanupCatalog::buildArtifacts picks build and dependency folders out of a scanned
 * tree. Most cases describe a tree with dir and file, lay it out with makeTree and compare the
 * paths of the returned items, so sizes and flags can be chosen freely. The last test writes real
 * files, scans them with FileScanner and passes the resulting tree to the same call. Where several
 * items are expected, the larger come first.
 */
#include <gtest/gtest.h>

#include "CleanupPlanner/CleanupCatalog.h"
#include "FileScanner/FileScanner.h"
#include "FileScanner/ScanTree.h"
#include "Support/TempDir.h"
#include "Support/TreeShape.h"

namespace pelx {
namespace {

constexpr int64_t MiB = 1 << 20;
// The limit is inclusive: a node_modules folder of exactly 20 MiB is proposed in the first test,
// while one a single byte smaller is left out in the case table.
constexpr int64_t minimum = 20 * MiB;

using test::TreeShape;

// Every hand-made entry carries the same measurement apart from its size.
TreeShape measured(TreeShape shape) {
    // Half the allocated size, so an item that mixes up the two sizes fails: 20 MiB allocated must
    // come with 10 MiB logical.
    shape.logical = shape.allocated / 2;
    shape.privateSize = -1;
    shape.files = shape.isFolder() ? 3 : 1;
    shape.modified = 1'700'000'000;
    shape.fileID = 77;
    return shape;
}

// The default size of 0 does not stop the search: "web" in the first test has it, and the
// node_modules folder inside is still found.
TreeShape dir(std::string name, std::vector<TreeShape> children, int64_t allocated = 0,
              NodeFlags flags = {}) {
    TreeShape shape = TreeShape::folder(std::move(name), std::move(children), flags);
    // Has to be set before measured runs, which derives the logical size from it.
    shape.allocated = allocated;
    return measured(std::move(shape));
}
TreeShape file(std::string name, int64_t allocated = 4096, NodeFlags flags = {}) {
    return measured(TreeShape::file(std::move(name), allocated, flags));
}

// Lays the entries out as a scan does but keeps each folder's size as given, without a roll-up,
// so a case can make a folder smaller than what lies inside it.
std::unique_ptr<ScanTree> makeTree(const std::string& rootPath, std::vector<TreeShape> top) {
    return test::layOut(TreeShape::folder("", std::move(top)), rootPath);
}

// Keeps the order of the items, so comparing the result checks the sorting as well as the
// selection.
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
    // Stops the test here on a wrong count, since items[0] is read next.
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
    // The -1 set by measured has to arrive unchanged, not replaced by 0 or by another size.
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
        std::vector<TreeShape> top;
        // Cases with two results use different sizes to fix their order: "/r/b/target" with 22 MiB
        // comes before "/r/a/target" with 21 MiB, although "a" is laid out first.
        Paths expected;
    };
    // A folder that has its manifest but is too small ends the search there, while one without its
    // manifest is entered like an ordinary folder. That is why the inner 30 MiB node_modules is
    // missing from the first result and present in the second. In the same way .build is entered
    // when Package.swift is absent, but becomes the item itself when it is present.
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
          dir("b", {file("Cargo.toml", 0, NodeFlags::symlink), dir("target", {}, 22 * MiB)})},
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

// The DerivedData folder needs no manifest and its 30 MiB is above the minimum, so only its place
// below "/Library" keeps it out.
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
    // This manifest lies beside the inner node_modules, not the outer one, so the outer folder is
    // searched and the inner one proposed.
    root.writeFile("loose/node_modules/dep/package.json", "{}");
    root.writeFile("loose/node_modules/dep/node_modules/inner/index.js", std::string(9000, 'x'));
    root.writeFile("Library/app/package.json", "{}");
    root.writeFile("Library/app/node_modules/x.js", std::string(9000, 'x'));
    // No flag is set by hand here: the scan itself has to mark Tool.app as a package, or its
    // DerivedData would be proposed.
    root.writeFile("Tool.app/Contents/DerivedData/x", std::string(9000, 'x'));
    // An empty manifest is enough, because its presence is what counts.
    root.writeFile("rust/Cargo.toml", "");
    root.writeFile("rust/target/debug/app", std::string(50000, 'x'));

    const ScanResult scan = FileScanner(root.path()).run();
    // With a minimum of 1 byte the size excludes none of these folders, leaving manifest and place
    // to decide.
    const std::vector<CleanupItem> items = CleanupCatalog::buildArtifacts(*scan.tree, 1);
    // The file sizes are far enough apart to keep this order after rounding to disk blocks: with
    // blocks of 4096 bytes, 50000, 20000 and 9000 become 53248, 20480 and 12288.
    EXPECT_EQ(pathsOf(items), (Paths{root / "rust/target", root / "web/node_modules",
                                     root / "loose/node_modules/dep/node_modules"}));
    // The comparison above does not end the test when it fails, so this guards the reads of
    // items[0].
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].owner, "Cargo / Maven");
    EXPECT_GE(items[0].measurement.allocated, 50000);
    // Counts the file "app" alone; the "debug" folder around it adds nothing.
    EXPECT_EQ(items[0].measurement.files, 1);
}

} // namespace
} // namespace pelx
