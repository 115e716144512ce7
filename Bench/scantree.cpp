// Appends ten million nodes to a scan tree, the way a scan of a large volume does, and prints
// the total time, the slowest single append (a copying buffer would show a stall of hundreds of
// milliseconds here) and the memory used.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include "FileScanner/ScanTree.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const long count = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    pelx::ScanTree tree("/bench", 1);
    const auto start = Clock::now();
    Clock::duration slowest{};
    for (long i = 0; i < count; ++i) {
        const auto before = Clock::now();
        const std::string name = "file-" + std::to_string(i) + ".dat";
        if (!tree.reserve(1, name.size())) {
            std::printf("tree full after %ld nodes\n", i);
            return 1;
        }
        pelx::ScanNode n;
        n.nameOffset = tree.appendName(name);
        n.nameLength = static_cast<uint16_t>(name.size());
        n.parent = i == 0 ? -1 : 0;
        tree.appendNode(n);
        slowest = std::max(slowest, Clock::now() - before);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("nodes %ld  total %.2f s  slowest append %.3f ms  max RSS %.0f MB\n", count, seconds,
                std::chrono::duration<double, std::milli>(slowest).count(), usage.ru_maxrss / 1024.0);
    return 0;
}
