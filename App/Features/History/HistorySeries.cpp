/*
 * Turns stored volume samples into what a chart needs, through free functions that share no state.
 * inPeriod picks the samples, usedDomain and usedPoints turn them into a value range and
 * full-resolution points, and reducedToColumns thins those points for a given width. signedSize
 * stands apart and only formats a difference.
 */
#include "Features/History/HistorySeries.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "StorageAccounting/ByteFormat.h"

namespace pelx::HistorySeries {

std::vector<VolumeSample> inPeriod(std::span<const VolumeSample> samples, int rangeDays, Date now) {
    if (rangeDays < 1) return {samples.begin(), samples.end()};
    // Widened to 64 bits before multiplying, as 30,000 days already make 2,592,000,000 seconds,
    // more than a 32-bit int holds. There is no upper limit: samples dated after `now` are kept.
    const Date cutOff = now - std::chrono::seconds(int64_t(rangeDays) * 86'400);
    std::vector<VolumeSample> kept;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(kept),
                 [&](const VolumeSample& sample) { return sample.date >= cutOff; });
    return kept;
}

Domain usedDomain(std::span<const VolumeSample> samples) {
    const auto [lowest, highest] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const VolumeSample& a, const VolumeSample& b) { return a.used() < b.used(); });
    const double low = double(lowest->used());
    const double high = double(highest->used());
    // The 15% takes over once the distance passes about 333 MB. Values of 100 GB and 200 GB get 15
    // GB on each side, so the range is 85 GB to 215 GB.
    const double pad = std::max(50'000'000.0, 0.15 * (high - low));
    return {low - pad, high + pad};
}

std::vector<Point> usedPoints(std::span<const VolumeSample> samples) {
    std::vector<Point> points;
    points.reserve(samples.size());
    for (const VolumeSample& sample : samples) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sample.date.time_since_epoch());
        points.push_back({double(ms.count()), double(sample.used())});
    }
    return points;
}

std::vector<Point> reducedToColumns(std::span<const Point> points, int columns) {
    if (columns < 1 || points.size() <= size_t(columns) * 4) return {points.begin(), points.end()};
    const double first = points.front().x;
    const double span = points.back().x - first;
    std::vector<Point> kept;
    kept.reserve(size_t(columns) * 4);
    // With 100 columns over a span of 1000, an offset of 255 falls in column 25. The last point
    // would give 100, one too many, so it is held at 99. A zero span puts everything in column 0
    // and avoids dividing by zero.
    const auto columnOf = [&](double x) {
        return span > 0 ? std::min(columns - 1, int((x - first) / span * columns)) : 0;
    };
    // Each slice is a run of neighbouring points, which holds only because x never decreases.
    size_t begin = 0;
    while (begin < points.size()) {
        // The slice of `begin`: every following point in the same column.
        const int column = columnOf(points[begin].x);
        size_t end = begin + 1;
        while (end < points.size() && columnOf(points[end].x) == column) ++end;
        size_t lowest = begin;
        size_t highest = begin;
        // Strict comparisons keep the earliest of equal values, so in a flat slice both indices
        // stay at `begin`.
        for (size_t i = begin; i < end; ++i) {
            if (points[i].y < points[lowest].y) lowest = i;
            if (points[i].y > points[highest].y) highest = i;
        }
        // Indices in x order, each kept once.
        size_t picks[] = {begin, std::min(lowest, highest), std::max(lowest, highest), end - 1};
        // No valid index equals the size, so the first pick is always kept.
        size_t previous = points.size();
        for (size_t pick : picks) {
            // The picks never decrease, so comparing with the one before removes every repeat: 10,
            // 10, 12, 14 keeps 10, 12 and 14.
            if (pick == previous) continue;
            kept.push_back(points[pick]);
            previous = pick;
        }
        begin = end;
    }
    return kept;
}

std::string signedSize(int64_t difference) {
    if (difference >= 0) return "+" + ByteFormat::string(difference);
    // The magnitude of the most negative value does not fit; its neighbour formats the same.
    const int64_t magnitude = difference == INT64_MIN ? INT64_MAX : -difference;
    return "\u2212" + ByteFormat::string(magnitude);
}

} // namespace pelx::HistorySeries
