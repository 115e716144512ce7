// Searches a generated scan tree of about 1.8 million nodes (1,500 projects, each with a manifest,
// 200 source files and a node_modules folder of 1,000 files) for build folders, as the model does
// after every scan, and prints the time and the number of folders found. No disk access.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "CleanupPlanner/CleanupCatalog.h"
#include "FileScanner/ScanTree.h"

namespace {

enum class Kind { root, project, src, modules, file };

int32_t append(pelx::ScanTree& tree, const std::string& name, int32_t parent, bool folder) {
    if (!tree.reserve(1, name.size())) std::exit(1);
    pelx::ScanNode node;
    node.nameOffset = tree.appendName(name);
    node.nameLength = static_cast<uint16_t>(name.size());
    node.parent = parent;
    node.flags = folder ? pelx::NodeFlags(pelx::NodeFlags::directory) : pelx::NodeFlags();
    node.allocatedSize = folder ? 0 : 4096;
    return tree.appendNode(node);
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int projects = argc > 1 ? std::atoi(argv[1]) : 1500;
    pelx::ScanTree tree("/home/bench", 1);
    append(tree, "", -1, true);
    std::deque<std::pair<int32_t, Kind>> queue{{0, Kind::root}};
    while (!queue.empty()) {
        const auto [index, kind] = queue.front();
        queue.pop_front();
        const int32_t start = tree.count();
        int count = 0;
        if (kind == Kind::root) {
            for (int i = 0; i < projects; ++i, ++count)
                queue.emplace_back(append(tree, "project-" + std::to_string(i), index, true), Kind::project);
        } else if (kind == Kind::project) {
            append(tree, "package.json", index, false);
            queue.emplace_back(append(tree, "src", index, true), Kind::src);
            queue.emplace_back(append(tree, "node_modules", index, true), Kind::modules);
            count = 3;
        } else {
            count = kind == Kind::src ? 200 : 1000;
            for (int i = 0; i < count; ++i) append(tree, "f" + std::to_string(i) + ".js", index, false);
            tree.mutableNode(index).allocatedSize = int64_t{count} * 4096;
        }
        tree.mutableNode(index).childStart = start;
        tree.mutableNode(index).childCount = count;
    }

    const auto begin = Clock::now();
    const std::vector<pelx::CleanupItem> items = pelx::CleanupCatalog::buildArtifacts(tree, 1 << 20);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("nodes %d  build folders %zu  search %.3f s\n", tree.count(), items.size(), seconds);
    return 0;
}
