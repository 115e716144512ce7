#pragma once

#include <string>
#include <vector>

#include "ImageSimilarity/SimilarImage.h"

namespace pelx {

/// Images that look alike: at least two, largest pixel area first (equal areas by path).
struct SimilarGroup {
    std::string id; ///< the smallest path among the images
    std::vector<SimilarImage> images;
    double confidence = 0; ///< 0 to 1: the lowest score by which an image joined the group

    friend bool operator==(const SimilarGroup&, const SimilarGroup&) = default;
};

} // namespace pelx
