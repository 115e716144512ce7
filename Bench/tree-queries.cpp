// Scans one folder, then times what the screens compute on the main thread over its tree, each
// on one core: the treemap of the root at 1600 x 1000, the largest 500 files, the largest 300
// folders and the category totals of the root. Goal: each under 100 ms for a million entries.
//
//   tree-queries [--runs N] FOLDER
//
// Prints the fastest and the median of N runs (default 7) of each query.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sched.h>
#include <string>
#include <vector>

#include "FileScanner/FileScanner.h"
#include "StorageAccounting/TreeQuery.h"
#include "StorageAccounting/Treemap.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: tree-queries [--runs N] FOLDER\n");
    return 2;
}

// Runs `query` `runs` times; prints the fastest and the median wall time and what it returned.
void time(const char* label, int runs, const std::function<size_t()>& query) {
    std::vector<double> ms;
    size_t results = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        results = query();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s fastest %7.1f ms   median %7.1f ms   (%zu results)\n", label, ms.front(),
                ms[ms.size() / 2], results);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (root.empty() && !arg.starts_with("--")) {
            root = arg;
        } else {
            return usage();
        }
    }
    if (root.empty()) return usage();

    pelx::FileScanner scanner(root);
    pelx::ScanResult result;
    try {
        result = scanner.run();
    } catch (const pelx::ScanError& error) {
        std::fprintf(stderr, "tree-queries: %s: %s\n", error.path().c_str(), std::strerror(error.code()));
        return 1;
    }
    const pelx::ScanTree& tree = *result.tree;
    std::printf("entries %d (%lld files, %lld folders), scanned in %.2f s\n", tree.count(),
                static_cast<long long>(result.files), static_cast<long long>(result.directories),
                result.duration);

    // The queries run on the caller's thread; keep them on one core as the main thread would be.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
    sched_setaffinity(0, sizeof one, &one);

    time("treemap layout (1600 x 1000)", runs, [&] {
        return pelx::Treemap::layout(tree, pelx::ScanTree::root, pelx::Rect{0, 0, 1600, 1000}).size();
    });
    time("largestFiles (limit 500)", runs,
         [&] { return pelx::TreeQuery::largestFiles(tree, pelx::FileFilter(), 500).size(); });
    time("largestFolders (limit 300)", runs,
         [&] { return pelx::TreeQuery::largestFolders(tree, pelx::ScanTree::root, 0, 300).size(); });
    time("categories (root)", runs,
         [&] { return pelx::TreeQuery::categories(tree, pelx::ScanTree::root).size(); });
    return 0;
}
