// Normalises a selection of 200,000 cleanup items (folders, files inside some of them, repeated
// paths, one in ten with a non-ASCII name) into a plan and prints the time and the kept count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CleanupPlanner/CleanupPlan.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int count = argc > 1 ? std::atoi(argv[1]) : 200'000;
    std::vector<pelx::CleanupItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        pelx::CleanupItem item;
        const int folder = i % 5000;
        const bool inside = i % 3 == 0;
        item.path = "/home/u/Library/Caches/app-" + std::to_string(folder) + (i % 10 == 0 ? "-\u00e9" : "") +
                    (inside ? "/file-" + std::to_string(i) : "");
        item.measurement.isDirectory = !inside;
        item.measurement.allocated = (i * 7919) % 100'000;
        item.closeFirst = {"com.example.app" + std::to_string(folder % 50)};
        items.push_back(std::move(item));
    }
    const auto begin = Clock::now();
    const pelx::CleanupPlan plan(std::move(items));
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const auto apps = plan.appsToClose();
    std::printf("items %d  kept %zu  apps %zu  normalise %.3f s\n", count, plan.items().size(), apps.size(),
                seconds);
    return 0;
}
