// Searches a generated scan tree of about 1.8 million nodes (1,500 projects, each with a manifest,
// 200 source files and a node_modules folder of 1,000 files) for build folders, as the model does
// after every scan, and prints the time and the number of folders found. No disk access.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupCatalog.h"
#include "Support/TreeShape.h"

namespace {

using pelx::test::TreeShape;

TreeShape scripts(const std::string& name, int count) {
    std::vector<TreeShape> files;
    for (int i = 0; i < count; ++i) files.push_back(TreeShape::file("f" + std::to_string(i) + ".js", 4096));
    return TreeShape::folder(name, std::move(files));
}

std::unique_ptr<pelx::ScanTree> makeTree(int projects) {
    std::vector<TreeShape> folders;
    for (int i = 0; i < projects; ++i) {
        folders.push_back(TreeShape::folder(
            "project-" + std::to_string(i),
            {TreeShape::file("package.json", 4096), scripts("src", 200), scripts("node_modules", 1000)}));
    }
    return pelx::test::buildTree(TreeShape::folder("", std::move(folders)), "/home/bench");
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int projects = argc > 1 ? std::atoi(argv[1]) : 1500;
    const std::unique_ptr<pelx::ScanTree> tree = makeTree(projects);

    const auto begin = Clock::now();
    const std::vector<pelx::CleanupItem> items = pelx::CleanupCatalog::buildArtifacts(*tree, 1 << 20);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("nodes %d  build folders %zu  search %.3f s\n", tree->count(), items.size(), seconds);
    return 0;
}
