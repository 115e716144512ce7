// A folder chain far deeper than the path limit, scanned and measured: the time must grow with
// the number of folders, not with the square of the depth.
//
//   deepchain [--levels N] [--workers N] [--runs R] [PARENT]
//
// Makes the chain "pelx-deepchain" in PARENT (default $TMPDIR, else /tmp) with N levels (default
// 19,000), each with a side folder and a file (as the scanner's tests shape it), then R times
// (default 3) scans it with N workers (default 3) and measures it as a folder measurement does
// (two threads), printing each run's wall and CPU time (user and system, the whole process) and
// checking the totals. The chain is removed at the end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <sys/resource.h>

#include "FileScanner/FileScanner.h"
#include "StorageAccounting/Measure.h"
#include "Support/FolderChain.h"

namespace {

struct Times {
    double wall;
    double user;
    double system;
};

double seconds(const timeval& value) { return static_cast<double>(value.tv_sec) + value.tv_usec / 1e6; }

template <typename Work>
Times timed(Work&& work) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    return {wall, seconds(after.ru_utime) - seconds(before.ru_utime),
            seconds(after.ru_stime) - seconds(before.ru_stime)};
}

void print(const char* what, int run, const Times& times, bool right) {
    std::printf("%-8s run %d  wall %7.3f s  user %6.3f s  system %6.3f s  %s\n", what, run, times.wall,
                times.user, times.system, right ? "totals right" : "TOTALS WRONG");
}

int usage() {
    std::fprintf(stderr, "usage: deepchain [--levels N] [--workers N] [--runs R] [PARENT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int levels = 19'000;
    int workers = 3;
    int runs = 3;
    const char* tmp = std::getenv("TMPDIR");
    std::string parent = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
    bool parentGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--levels" && i + 1 < argc) {
            levels = std::atoi(argv[++i]);
        } else if (arg == "--workers" && i + 1 < argc) {
            workers = std::atoi(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (!parentGiven && arg.rfind("--", 0) != 0) {
            parent = arg;
            parentGiven = true;
        } else {
            return usage();
        }
    }
    if (levels < 1 || workers < 1 || runs < 1) return usage();

    std::printf("making a chain of %d levels in %s\n", levels, parent.c_str());
    const pelx::test::FolderChain chain(parent, "pelx-deepchain", levels);
    std::printf("%lld folders, %lld files, path of the deepest folder about %d bytes\n",
                static_cast<long long>(chain.folders()), static_cast<long long>(chain.files()),
                static_cast<int>(chain.path().size()) + 2 * levels);
    bool allRight = true;
    for (int run = 1; run <= runs; ++run) {
        pelx::ScanOptions options;
        options.workers = workers;
        pelx::ScanResult result;
        const Times scan = timed([&] {
            pelx::FileScanner scanner(chain.path(), options);
            result = scanner.run();
        });
        const pelx::ScanNode root = (*result.tree)[pelx::ScanTree::root];
        const bool scanRight = result.issues.empty() && result.files == chain.files() &&
                               result.directories == chain.folders() &&
                               root.logicalSize == chain.logicalBytes();
        print("scan", run, scan, scanRight);

        std::optional<pelx::Measurement> measured;
        const Times measure = timed([&] { measured = pelx::Measure::item(chain.path()); });
        const bool measureRight = measured && !measured->incomplete && measured->files == chain.files() &&
                                  measured->logical == chain.logicalBytes();
        print("measure", run, measure, measureRight);
        allRight = allRight && scanRight && measureRight;
    }
    return allRight ? 0 : 1;
}
