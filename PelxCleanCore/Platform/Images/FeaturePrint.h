#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "Platform/Images/Thumbnail.h"

namespace pelx {

/// Our own image descriptor, standing in for a learned feature print: a fixed-length vector of
/// 32-bit floats, compared by Euclidean distance, whose distances keep the meaning of the
/// similar-image thresholds (0.25 and 0.36): recompressed, resized and re-oriented copies of a
/// photograph fall well under 0.25, unrelated photographs well over 0.36. The calibration table
/// that holds it there lives with its test.
///
/// The picture is stretched to a 64 × 64 grid, then described over the whole image and each of
/// its four quadrants by a luminance histogram, two opponent-colour histograms and a
/// gradient-orientation histogram (soft-binned, each normalised to sum 1), plus zero-mean
/// layouts of 4 × 4 cells of luminance and of both opponent colours over the whole image; each
/// block is weighted and the whole vector L2-normalised.
class FeaturePrint {
public:
    /// Length of every feature print.
    static constexpr size_t length = 5 * (8 + 4 + 4 + 8) + 3 * 16;

    /// The feature print of `thumbnail`; empty when the thumbnail is empty. Pure; any thread.
    [[nodiscard]] static std::vector<float> make(const Thumbnail& thumbnail);

    /// The sum of squared differences of two vectors of equal length (the caller checks the
    /// lengths; only the first `a.size()` elements are read). A plain loop the compiler
    /// vectorises. Pure; any thread.
    [[nodiscard]] static float distanceSquared(std::span<const float> a, std::span<const float> b);
};

} // namespace pelx
