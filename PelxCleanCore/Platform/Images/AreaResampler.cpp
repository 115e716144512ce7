/*
 * Resamples in two passes, one per axis. `taps` works out which source pixels each target cell
 * covers and with what weight; `resampleArea` applies the column taps to every source row, then
 * blends those shortened rows with the row taps.
 */
#include "Platform/Images/AreaResampler.h"

#include <algorithm>

namespace pelx {
namespace {

struct Tap {
    int32_t index;
    float weight;
};

/// For every target cell of one axis, the source pixels it covers with their weights (summing to 1).
std::vector<std::vector<Tap>> taps(int32_t source, int32_t target) {
    std::vector<std::vector<Tap>> result(static_cast<size_t>(target));
    // Source pixels per target cell. With source 3 and target 2 it is 1.5: cell 0 spans 0 to 1.5
    // and takes pixel 0 at 0.667 and pixel 1 at 0.333. When enlarging it is below 1, so a cell has
    // one or two taps.
    const double scale = static_cast<double>(source) / target;
    for (int32_t j = 0; j < target; ++j) {
        const double start = j * scale;
        const double end = (j + 1) * scale;
        // `i < source` keeps a rounded-up `end` from yielding an index past the last pixel.
        for (auto i = static_cast<int32_t>(start); i < source && i < end; ++i) {
            const double covered = std::min<double>(end, i + 1) - std::max<double>(start, i);
            if (covered > 0)
                result[static_cast<size_t>(j)].push_back({i, static_cast<float>(covered / scale)});
        }
    }
    return result;
}

} // namespace

std::vector<float> resampleArea(const Thumbnail& thumbnail, int32_t width, int32_t height) {
    // `taps` divides by the target size, so zero must stop here.
    if (thumbnail.isEmpty() || width <= 0 || height <= 0) return {};
    const auto columns = taps(thumbnail.width, width);
    const auto rows = taps(thumbnail.height, height);

    // Columns first: every source row shrunk to `width` cells.
    std::vector<float> narrow(static_cast<size_t>(thumbnail.height) * width * 3, 0.0f);
    for (int32_t y = 0; y < thumbnail.height; ++y) {
        const uint8_t* in = thumbnail.pixels.data() + static_cast<size_t>(y) * thumbnail.width * 3;
        float* out = narrow.data() + static_cast<size_t>(y) * width * 3;
        for (int32_t x = 0; x < width; ++x)
            for (const Tap& tap : columns[static_cast<size_t>(x)])
                for (int c = 0; c < 3; ++c) out[x * 3 + c] += tap.weight * in[tap.index * 3 + c];
    }
    std::vector<float> result(static_cast<size_t>(height) * width * 3, 0.0f);
    for (int32_t y = 0; y < height; ++y) {
        float* out = result.data() + static_cast<size_t>(y) * width * 3;
        // Each tap adds a whole shortened row, all channels at once.
        for (const Tap& tap : rows[static_cast<size_t>(y)]) {
            const float* in = narrow.data() + static_cast<size_t>(tap.index) * width * 3;
            for (int32_t k = 0; k < width * 3; ++k) out[k] += tap.weight * in[k];
        }
    }
    return result;
}

} // namespace pelx
