#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/Date.h"
#include "FileScanner/ScanIssue.h"
#include "FileScanner/ScanTree.h"

namespace pelx {

/// What one finished (or cancelled) scan hands out. The tree is shared: it is read by many
/// threads afterwards and never copied.
struct ScanResult {
    std::shared_ptr<ScanTree> tree; ///< rolled up; as far as it was read when cancelled
    std::vector<ScanIssue> issues;  ///< in the order they were recorded
    Date started;                   ///< when the walk began
    double duration = 0;            ///< seconds
    int64_t files = 0;              ///< regular files met, every hard link included
    int64_t directories = 0;        ///< folders met, the root included
    bool cancelled = false;
    /// At least one regular file reported a private size, so private sizes in the tree mean
    /// something.
    bool sharingMeasured = false;

    /// Entries (files and folders) per second; 0 when the duration is 0.
    [[nodiscard]] double filesPerSecond() const {
        return duration > 0 ? static_cast<double>(files + directories) / duration : 0;
    }
};

} // namespace pelx
