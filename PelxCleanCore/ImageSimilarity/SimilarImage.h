#pragma once

#include <cstdint>
#include <string>

#include "Base/Date.h"

namespace pelx {

/// One image of a similar-image group. Identified by its path; equality goes over every field.
struct SimilarImage {
    int32_t node = 0;        ///< the image's node in the scan tree
    std::string path;        ///< absolute byte path
    int64_t pixelWidth = 0;  ///< displayed width, 0 when the size could not be read
    int64_t pixelHeight = 0; ///< displayed height, 0 when the size could not be read
    int64_t logicalSize = 0;
    int64_t allocatedSize = 0;
    Date modified; ///< the scan node's modification time (whole seconds)

    [[nodiscard]] const std::string& id() const { return path; }

    friend bool operator==(const SimilarImage&, const SimilarImage&) = default;
};

} // namespace pelx
