#include "Platform/Images/FeaturePrint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Platform/Images/AreaResampler.h"

namespace pelx {
namespace {

constexpr int32_t side = 64;

// Block weights and the layout floor, set by the calibration against the photographs of the
// calibration test (copies at most 0.03 apart, 5 % crops at most 0.22, unrelated photographs at
// least 0.45): the luminance layout separates unrelated pictures; the quadrant histograms, which
// a small crop barely moves, keep crops together.
constexpr float wholeWeight = 1.0f;
constexpr float quadrantWeight = 1.5f;
constexpr float luminanceWeight = 1.0f;
constexpr float colourWeight = 1.0f;
constexpr float gradientWeight = 1.0f;
constexpr float layoutWeight = 2.5f;
constexpr float colourLayoutWeight = 1.0f;
constexpr int32_t layoutCells = 4;
// A layout is scaled to unit length, but no more than this would take: a fine texture (brick,
// grass) has almost no layout, and blowing its noise up to full weight would make its crops look
// unrelated.
constexpr float layoutFloor = 0.1f;

struct Planes {
    std::vector<float> luminance, redGreen, yellowBlue; // 0..1 each
    std::vector<float> magnitude, orientation;          // orientation in [0, pi)
};

Planes planes(const std::vector<float>& rgb) {
    Planes p;
    const size_t n = static_cast<size_t>(side) * side;
    p.luminance.resize(n), p.redGreen.resize(n), p.yellowBlue.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const float r = rgb[i * 3] / 255.0f, g = rgb[i * 3 + 1] / 255.0f, b = rgb[i * 3 + 2] / 255.0f;
        p.luminance[i] = 0.299f * r + 0.587f * g + 0.114f * b;
        p.redGreen[i] = (r - g) * 0.5f + 0.5f;
        p.yellowBlue[i] = (r + g - 2.0f * b) * 0.25f + 0.5f;
    }
    p.magnitude.assign(n, 0.0f), p.orientation.assign(n, 0.0f);
    auto at = [&](int32_t x, int32_t y) {
        return p
            .luminance[static_cast<size_t>(std::clamp(y, 0, side - 1)) * side + std::clamp(x, 0, side - 1)];
    };
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const float gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                             2 * at(x - 1, y) - at(x - 1, y + 1);
            const float gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                             2 * at(x, y - 1) - at(x + 1, y - 1);
            const size_t i = static_cast<size_t>(y) * side + x;
            p.magnitude[i] = std::sqrt(gx * gx + gy * gy);
            float angle = std::atan2(gy, gx);
            if (angle < 0) angle += std::numbers::pi_v<float>;
            p.orientation[i] = std::min(angle, std::nextafter(std::numbers::pi_v<float>, 0.0f));
        }
    return p;
}

struct Region {
    int32_t x0, y0, x1, y1;
};

/// Adds `weight` to a histogram of `bins` over [0, range), split linearly between the two
/// nearest bin centres so that small shifts of a value move mass smoothly. `cyclic` wraps the ends.
void addSoft(float* histogram, int bins, float value, float range, float weight, bool cyclic) {
    const float position = value / range * bins - 0.5f;
    const float lower = std::floor(position);
    const float fraction = position - lower;
    int a = static_cast<int>(lower), b = a + 1;
    if (cyclic) {
        a = (a + bins) % bins, b = b % bins;
    } else {
        a = std::clamp(a, 0, bins - 1), b = std::clamp(b, 0, bins - 1);
    }
    histogram[a] += weight * (1.0f - fraction);
    histogram[b] += weight * fraction;
}

/// Scales `values` to sum 1 (left as zeros when they sum to nothing), then by `weight`.
void normaliseSum(float* values, size_t count, float weight) {
    float sum = 0;
    for (size_t i = 0; i < count; ++i) sum += values[i];
    if (sum <= 0) return;
    for (size_t i = 0; i < count; ++i) values[i] = values[i] / sum * weight;
}

/// Cell means of a plane over a grid of `cells` × `cells`, made zero-mean and unit length (see
/// `layoutFloor`), then scaled by `weight`.
void layout(const std::vector<float>& plane, int32_t cells, float weight, float* out) {
    const int32_t step = side / cells;
    const auto count = static_cast<size_t>(cells) * cells;
    float mean = 0;
    for (int32_t cy = 0; cy < cells; ++cy)
        for (int32_t cx = 0; cx < cells; ++cx) {
            float sum = 0;
            for (int32_t y = cy * step; y < (cy + 1) * step; ++y)
                for (int32_t x = cx * step; x < (cx + 1) * step; ++x)
                    sum += plane[static_cast<size_t>(y) * side + x];
            out[cy * cells + cx] = sum / static_cast<float>(step * step);
            mean += out[cy * cells + cx];
        }
    mean /= static_cast<float>(count);
    float norm = 0;
    for (size_t i = 0; i < count; ++i) {
        out[i] -= mean;
        norm += out[i] * out[i];
    }
    norm = std::max(std::sqrt(norm), layoutFloor);
    for (size_t i = 0; i < count; ++i) out[i] = out[i] / norm * weight;
}

} // namespace

std::vector<float> FeaturePrint::make(const Thumbnail& thumbnail) {
    const std::vector<float> rgb = resampleArea(thumbnail, side, side);
    if (rgb.empty()) return {};
    const Planes p = planes(rgb);
    std::vector<float> print(length, 0.0f);
    float* out = print.data();

    constexpr int32_t half = side / 2;
    const std::array<Region, 5> regions{Region{0, 0, side, side}, Region{0, 0, half, half},
                                        Region{half, 0, side, half}, Region{0, half, half, side},
                                        Region{half, half, side, side}};
    for (const Region& region : regions) {
        const float regionWeight = &region == &regions[0] ? wholeWeight : quadrantWeight;
        float* luminance = out;
        float* redGreen = out + 8;
        float* yellowBlue = out + 12;
        float* gradient = out + 16;
        for (int32_t y = region.y0; y < region.y1; ++y)
            for (int32_t x = region.x0; x < region.x1; ++x) {
                const size_t i = static_cast<size_t>(y) * side + x;
                addSoft(luminance, 8, p.luminance[i], 1.0f, 1.0f, false);
                addSoft(redGreen, 4, p.redGreen[i], 1.0f, 1.0f, false);
                addSoft(yellowBlue, 4, p.yellowBlue[i], 1.0f, 1.0f, false);
                addSoft(gradient, 8, p.orientation[i], std::numbers::pi_v<float>, p.magnitude[i], true);
            }
        normaliseSum(luminance, 8, luminanceWeight * regionWeight);
        normaliseSum(redGreen, 4, colourWeight * regionWeight);
        normaliseSum(yellowBlue, 4, colourWeight * regionWeight);
        normaliseSum(gradient, 8, gradientWeight * regionWeight);
        out += 24;
    }
    constexpr int32_t cells = layoutCells * layoutCells;
    layout(p.luminance, layoutCells, layoutWeight, out);
    layout(p.redGreen, layoutCells, colourLayoutWeight, out + cells);
    layout(p.yellowBlue, layoutCells, colourLayoutWeight, out + 2 * cells);

    float norm = 0;
    for (float v : print) norm += v * v;
    norm = std::sqrt(norm);
    if (norm > 0)
        for (float& v : print) v /= norm;
    return print;
}

float FeaturePrint::distanceSquared(std::span<const float> a, std::span<const float> b) {
    // Eight independent partial sums: without them the compiler may not reorder the float
    // additions, so the loop would stay scalar.
    constexpr size_t lanes = 8;
    std::array<float, lanes> partial{};
    const size_t n = a.size();
    const size_t whole = n - n % lanes;
    for (size_t i = 0; i < whole; i += lanes)
        for (size_t l = 0; l < lanes; ++l) {
            const float d = a[i + l] - b[i + l];
            partial[l] += d * d;
        }
    float sum = 0;
    for (size_t i = whole; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    for (float s : partial) sum += s;
    return sum;
}

} // namespace pelx
