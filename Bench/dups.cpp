// Scans one folder, searches it for duplicate files and prints what it found.
//
//   dups [--workers N] [--scan-workers N] [--minimum BYTES] [--print] FOLDER
//
// Without --print: a summary (groups, redundant bytes, bytes hashed, times). With --print: the
// groups the way `jdupes -r -q` prints them, one path per line and a blank line after each
// group, so the two outputs can be compared on any tree. Package contents are searched too,
// as jdupes knows no packages.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DuplicateDetection/DuplicateFinder.h"
#include "FileScanner/FileScanner.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: dups [--workers N] [--scan-workers N] [--minimum BYTES] [--print] FOLDER\n");
    return 2;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    pelx::ScanOptions scanOptions;
    pelx::DuplicateOptions options{.includePackageContents = true};
    std::string root;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--workers" && i + 1 < argc) {
            options.workers = std::atoi(argv[++i]);
        } else if (arg == "--scan-workers" && i + 1 < argc) {
            scanOptions.workers = std::atoi(argv[++i]);
        } else if (arg == "--minimum" && i + 1 < argc) {
            options.minimumSize = std::atoll(argv[++i]);
        } else if (arg == "--print") {
            print = true;
        } else if (root.empty() && arg.rfind("--", 0) != 0) {
            root = arg;
        } else {
            return usage();
        }
    }
    if (root.empty()) return usage();

    const auto start = std::chrono::steady_clock::now();
    pelx::ScanResult scan;
    try {
        scan = pelx::FileScanner(root, scanOptions).run();
    } catch (const pelx::ScanError& error) {
        std::fprintf(stderr, "dups: %s: %s (%s)\n", error.path().c_str(), error.what(),
                     std::strerror(error.code()));
        return 1;
    }
    const double scanSeconds = secondsSince(start);
    pelx::DuplicateFinder finder;
    const pelx::DuplicateResult result = finder.run(*scan.tree, options);

    if (print) {
        for (const pelx::DuplicateGroup& group : result.groups) {
            for (const pelx::DuplicateFile& file : group.files) {
                std::fwrite(file.path.data(), 1, file.path.size(), stdout);
                std::fputc('\n', stdout);
            }
            std::fputc('\n', stdout);
        }
        return 0;
    }
    std::printf("root             %s\n", scan.tree->rootPath().c_str());
    std::printf("files            %lld\n", static_cast<long long>(scan.files));
    std::printf("candidates       %d\n", result.candidates);
    std::printf("groups           %zu\n", result.groups.size());
    std::printf("redundant bytes  %lld\n", static_cast<long long>(result.redundantLogical()));
    std::printf("bytes hashed     %lld\n", static_cast<long long>(result.bytesHashed));
    std::printf("unreadable       %zu\n", result.unreadable.size());
    std::printf("scan time        %.3f s\n", scanSeconds);
    std::printf("search time      %.3f s\n", result.duration);
    std::printf("total time       %.3f s\n", secondsSince(start));
    return 0;
}
