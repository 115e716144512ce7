#pragma once

#include <cstdint>
#include <string>

namespace pelx {

/// A consistent snapshot of a running scan, taken by `FileScanner::progress()`.
struct ScanProgress {
    int64_t files = 0;          ///< regular files met so far, every hard link included
    int64_t directories = 0;    ///< folders met so far, the root included
    int64_t allocatedBytes = 0; ///< allocated bytes of the files met, hard-link duplicates left out
    int64_t issues = 0;         ///< issues recorded so far
    std::string currentPath;    ///< the folder most recently taken by a thread (raw bytes)
    double elapsed = 0;         ///< seconds since the scan started (since creation before `run`)

    friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

} // namespace pelx
