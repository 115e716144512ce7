#pragma once

#include <cstdint>
#include <vector>

#include "ImageSimilarity/SimilarGroup.h"
#include "ImageSimilarity/SimilarImageOptions.h"

namespace pelx {

/// The outcome of one similar-image search. Lives in memory only.
struct SimilarResult {
    std::vector<SimilarGroup> groups; ///< largest total allocated size first; empty when cancelled
    int64_t imagesExamined = 0;       ///< candidates, readable or not
    int64_t unreadable = 0; ///< candidates without a fingerprint; 0 when cancelled while fingerprinting
    double duration = 0;    ///< seconds from the start of the search to its end
    SimilarImageOptions::Mode mode = SimilarImageOptions::Mode::fast; ///< the mode that actually ran
    bool cancelled = false;

    friend bool operator==(const SimilarResult&, const SimilarResult&) = default;
};

} // namespace pelx
