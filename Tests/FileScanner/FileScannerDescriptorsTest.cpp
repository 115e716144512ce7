#include "FileScanner/FileScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "FileScanner/ScanFixtures.h"
#include "Support/FolderChain.h"
#include "Support/OpenFileLimit.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::expectConsistentTree;

ScanResult scan(const std::string& root, int workers,
                size_t descriptorLimit = ScanSeams{}.folderDescriptorLimit, ScanSeams seams = {}) {
    ScanOptions options;
    options.workers = workers;
    seams.folderDescriptorLimit = descriptorLimit;
    FileScanner scanner(root, options, std::move(seams));
    ScanResult result = scanner.run();
    expectConsistentTree(*result.tree);
    return result;
}

// Every node by path, with what the scan found there, in a stable order.
std::vector<std::tuple<std::string, int64_t, uint32_t, uint64_t>> listing(const ScanTree& tree) {
    std::vector<std::tuple<std::string, int64_t, uint32_t, uint64_t>> nodes;
    for (int32_t i = 0; i < tree.count(); ++i)
        nodes.emplace_back(tree.path(i), tree[i].logicalSize, tree[i].fileCount, tree[i].fileID);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

TEST(FileScannerDescriptors, AChainThousandsDeepIsScannedWithAFewDescriptors) {
    test::TempDir dir;
    const test::FolderChain chain(dir.path(), "chain", 6'000);
    // Far fewer descriptors than levels: a scan holding one per folder on its way down fails.
    const test::OpenFileLimit limit(ScanSeams{}.folderDescriptorLimit + 40);
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        const ScanResult result = scan(chain.path(), workers);
        EXPECT_TRUE(result.issues.empty())
            << result.issues.front().path.size() << " bytes: " << rawValue(result.issues.front().kind);
        EXPECT_EQ(result.files, chain.files());
        EXPECT_EQ(result.directories, chain.folders());
        EXPECT_EQ((*result.tree)[ScanTree::root].logicalSize, chain.logicalBytes());
        EXPECT_EQ((*result.tree)[ScanTree::root].fileCount, chain.files());
    }
}

TEST(FileScannerDescriptors, FoldersOpenedAgainGiveTheSameTree) {
    test::TempDir dir;
    // Three levels of three folders, each with a file of its own size.
    for (const char* a : {"a", "b", "c"})
        for (const char* b : {"a", "b", "c"})
            for (const char* c : {"a", "b", "c"})
                dir.writeFile(std::string("root/") + a + "/" + b + "/" + c + "/file", std::string(a) + b + c);
    const test::FolderChain chain(dir / "root", "chain", 40);
    const auto expected = listing(*scan(dir / "root", 1).tree);
    for (const size_t descriptorLimit : {0, 1, 3}) {
        for (const int workers : {1, 4}) {
            SCOPED_TRACE(std::to_string(descriptorLimit) + " descriptors, " + std::to_string(workers) +
                         " workers");
            const ScanResult result = scan(dir / "root", workers, descriptorLimit);
            EXPECT_TRUE(result.issues.empty());
            EXPECT_EQ(listing(*result.tree), expected);
        }
    }
}

TEST(FileScannerDescriptors, AFolderReplacedWhileClosedIsNotEnteredAgain) {
    test::TempDir dir;
    dir.writeFile("root/a/x/own", "x");
    dir.writeFile("root/a/y/own", "y");
    const std::string a = dir / "root/a";
    // With no descriptor kept, "a" is opened again by name for its second subfolder: by then
    // another folder has taken its name.
    ScanSeams seams;
    bool swapped = false;
    seams.folderTaken = [&](const std::string& path) {
        if (swapped || path.rfind(a + "/", 0) != 0) return;
        swapped = true;
        ASSERT_EQ(::rename(a.c_str(), (dir / "a-moved").c_str()), 0);
        dir.writeFile("root/a/x/intruder", "intruder");
        dir.writeFile("root/a/y/intruder", "intruder");
    };
    const ScanResult result = scan(dir / "root", 1, 0, seams);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].kind, ScanIssue::Kind::vanished);
    EXPECT_TRUE(result.issues[0].path == a + "/x" || result.issues[0].path == a + "/y")
        << result.issues[0].path;
    // Only the first subfolder was read, from the folder that was listed.
    EXPECT_EQ((*result.tree)[ScanTree::root].logicalSize, 1);
}

} // namespace
} // namespace pelx
