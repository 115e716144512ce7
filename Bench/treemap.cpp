// Treemap layout of a generated scan tree of about a million entries (100 folders of 100
// folders of 100 files, sizes spread over five orders of magnitude) in a 1600 × 1000 window,
// on one core. The storage map calls the layout on the main thread, so it must stay well
// under 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "StorageAccounting/Treemap.h"
#include "Support/TreeShape.h"

namespace {

using pelx::ScanTree;
using pelx::test::TreeShape;

constexpr int fanOut = 100;

std::unique_ptr<ScanTree> makeTree() {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> exponent(2, 7);
    TreeShape root = TreeShape::folder("item", {});
    for (int i = 0; i < fanOut; ++i) {
        TreeShape outer = TreeShape::folder("item", {});
        for (int j = 0; j < fanOut; ++j) {
            TreeShape inner = TreeShape::folder("item", {});
            for (int k = 0; k < fanOut; ++k) {
                const auto size = static_cast<int64_t>(std::pow(10.0, exponent(random)));
                inner.children.push_back(TreeShape::file("item", size));
            }
            outer.children.push_back(std::move(inner));
        }
        root.children.push_back(std::move(outer));
    }
    return pelx::test::buildTree(root, "/bench");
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
