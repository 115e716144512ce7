// Treemap layout of a generated scan tree of about a million entries (100 folders of 100
// folders of 100 files, sizes spread over five orders of magnitude) in a 1600 × 1000 window,
// on one core. The storage map calls the layout on the main thread, so it must stay well
// under 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "StorageAccounting/Treemap.h"

namespace {

using pelx::NodeFlags;
using pelx::ScanNode;
using pelx::ScanTree;

constexpr int fanOut = 100;

std::unique_ptr<ScanTree> makeTree() {
    auto tree = std::make_unique<ScanTree>("/bench", 1, 2'000'000, 16'000'000);
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> exponent(2, 7);
    auto append = [&](int32_t parent, bool folder) {
        if (!tree->reserve(1, 4)) std::abort();
        ScanNode n;
        n.nameOffset = tree->appendName("item");
        n.nameLength = 4;
        n.parent = parent;
        if (folder) {
            n.flags = NodeFlags::directory;
        } else {
            n.fileCount = 1;
            n.allocatedSize = n.logicalSize = static_cast<int64_t>(std::pow(10.0, exponent(random)));
        }
        return tree->appendNode(n);
    };
    // Breadth first, so each folder's children are contiguous.
    std::vector<int32_t> level{append(-1, true)};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<int32_t> next;
        for (int32_t parent : level) {
            tree->mutableNode(parent).childStart = tree->count();
            tree->mutableNode(parent).childCount = fanOut;
            for (int i = 0; i < fanOut; ++i) next.push_back(append(parent, depth < 2));
        }
        level = std::move(next);
    }
    // Roll sizes up: children always follow their parent, so walk backwards.
    for (int32_t i = tree->count() - 1; i > 0; --i) {
        const ScanNode child = (*tree)[i];
        ScanNode& parent = tree->mutableNode(child.parent);
        parent.allocatedSize += child.allocatedSize;
        parent.logicalSize += child.logicalSize;
        parent.fileCount += child.fileCount;
    }
    return tree;
}

void layoutMillionEntries(benchmark::State& state) {
    static const std::unique_ptr<ScanTree> tree = makeTree();
    size_t cells = 0;
    for (auto _ : state) {
        auto result = pelx::Treemap::layout(*tree, ScanTree::root, {0, 0, 1600, 1000});
        cells = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["entries"] = tree->count();
    state.counters["cells"] = static_cast<double>(cells);
}

BENCHMARK(layoutMillionEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
