#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ImageSimilarity/SimilarImageFinder.h"

namespace pelx {

/// The working tables of one search, local to `SimilarImageFinder::run`. A candidate's position
/// in `candidates` identifies it throughout; `paths` and `prints` use the same positions.
struct SimilarImageFinder::Run {
    const ScanTree& tree;
    const SimilarImageOptions& options;
    SimilarImageOptions::Mode mode = SimilarImageOptions::Mode::fast; ///< the effective mode
    std::chrono::steady_clock::time_point start;
    std::vector<int32_t> candidates;          ///< node indices, in visiting order
    std::vector<std::string> paths;           ///< byte paths of the candidates
    std::vector<std::optional<Print>> prints; ///< nothing = unreadable (or skipped when cancelled)
};

} // namespace pelx
