// Scans one folder and prints the root's totals, the wall time and the memory the scan took.
//
//   scan [--startup-volume] [--workers N] [--no-sharing] [--all-devices] [--quiet] FOLDER
//
// Memory is the peak resident size minus the resident size just before the scan, so it counts
// the tree, the scanner's sets and the threads' buffers, not the program itself.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "FileScanner/FileScanner.h"

namespace {

// Turns the command line into scan options, notes the resident memory, runs the scanner under a
// clock and prints figures from the returned tree. The memory reading has to come before the
// scanner is built, or its own allocations would drop out of the difference. The exit status is 0
// on success, 1 when the scan throws a ScanError and 2 for bad arguments. Current memory is read
// from Linux's /proc and counts as 0 if no VmRSS line is found.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a starts-with test. strtol skips the blanks after the 6-character
        // label and stops at the unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Linux gives ru_maxrss in KiB, the unit of residentKiB, so the two can be subtracted. It is a
// high-water mark for the whole process and does not fall when memory is freed.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int usage() {
    std::fprintf(stderr, "usage: scan [--startup-volume] [--workers N] [--no-sharing] [--all-devices] "
                         "[--quiet] "
                         "FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    pelx::ScanOptions options;
    std::string root;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--startup-volume") {
            // The preset replaces the whole options object, so a worker count given earlier is
            // carried across it.
            const int workers = options.workers;
            options = pelx::ScanOptions::startupVolume();
            options.workers = workers;
        } else if (arg == "--workers" && i + 1 < argc) {
            // Takes the next argument as the value. With none left, the test above fails and the
            // option ends in the usage message.
            options.workers = std::atoi(argv[++i]);
        } else if (arg == "--no-sharing") {
            options.measureSharing = false;
        } else if (arg == "--all-devices") {
            options.stayOnDevice = false;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (root.empty() && arg.rfind("--", 0) != 0) {
            // Only the first plain argument becomes the folder; a second one, or an unknown
            // option, ends in usage().
            root = arg;
        } else {
            return usage();
        }
    }
    if (root.empty()) return usage();

    const long before = residentKiB();
    pelx::FileScanner scanner(root, options);
    const auto start = std::chrono::steady_clock::now();
    pelx::ScanResult result;
    try {
        result = scanner.run();
    } catch (const pelx::ScanError& error) {
        std::fprintf(stderr, "scan: %s: %s (%s)\n", error.path().c_str(), error.what(),
                     std::strerror(error.code()));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A quiet run reports only through its exit status, though errors above still go to stderr.
    if (quiet) return 0;

    const pelx::ScanNode total = (*result.tree)[pelx::ScanTree::root];
    const long peak = peakResidentKiB();
    const auto entries = static_cast<double>(result.tree->count());
    std::printf("root            %s\n", result.tree->rootPath().c_str());
    std::printf("workers         %d\n", scanner.threadCount());
    std::printf("files           %lld\n", static_cast<long long>(result.files));
    std::printf("folders         %lld\n", static_cast<long long>(result.directories));
    std::printf("entries         %d\n", result.tree->count());
    std::printf("logical bytes   %lld\n", static_cast<long long>(total.logicalSize));
    std::printf("allocated bytes %lld\n", static_cast<long long>(total.allocatedSize));
    std::printf("issues          %zu\n", result.issues.size());
    for (size_t i = 0; i < result.issues.size() && i < 5; ++i) {
        const pelx::ScanIssue& issue = result.issues[i];
        std::printf("  %s: %s (%s)\n", issue.path.c_str(), std::string(rawValue(issue.kind)).c_str(),
                    issue.message().c_str());
    }
    std::printf("wall time       %.3f s\n", seconds);
    std::printf("peak memory     %.1f MiB (%.1f MiB before the scan)\n", peak / 1024.0, before / 1024.0);
    // The node array plus the name bytes, without spare capacity or other scanner memory.
    const auto treeBytes =
        static_cast<double>(result.tree->nodes().size_bytes() + result.tree->names().size());
    std::printf("tree bytes      %.1f MiB (%.1f per entry)\n", treeBytes / 1048576,
                entries > 0 ? treeBytes / entries : 0.0);
    // Growth in KiB turned into bytes: 102,400 KiB over 1,000,000 entries prints 104.9.
    std::printf("bytes per entry %.1f\n", entries > 0 ? (peak - before) * 1024.0 / entries : 0.0);
    return 0;
}
