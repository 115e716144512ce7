#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DuplicateDetection/DuplicateGroup.h"

namespace pelx {

/// The outcome of one duplicate search. A plain value, safe to copy between threads.
struct DuplicateResult {
    /// In result order (`DuplicateGroup::precedes`); empty when the search was cancelled.
    std::vector<DuplicateGroup> groups;
    /// Files that shared their size with another considered file and so went on to sampling.
    int candidates = 0;
    /// Bytes read by full hashing.
    int64_t bytesHashed = 0;
    /// Seconds from the start to the end of the search.
    double duration = 0;
    /// Paths that could not be sampled or hashed before any cancel, in the order of failure.
    std::vector<std::string> unreadable;
    bool cancelled = false;

    /// Sum of the groups' `redundantLogical`; 0 without groups.
    [[nodiscard]] int64_t redundantLogical() const;
};

} // namespace pelx
