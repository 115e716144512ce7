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
    /// Fast mode: the feature prints made along with the hashes, taken into `prints` only when
    /// judging asks for them. Our feature print costs a fraction of decoding the image, so making
    /// it while the thumbnail is at hand beats reading the file a second time (168 floats an
    /// image: 34 MB for 50,000 images).
    std::vector<std::optional<std::vector<float>>> spareVectors;
};

} // namespace pelx
