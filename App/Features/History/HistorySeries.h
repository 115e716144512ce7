#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Base/Date.h"
#include "Persistence/VolumeSample.h"

/// What the storage history chart is drawn from: the samples of a chosen period, the value range
/// of its y axis, and the points actually drawn. Pure; callable from any thread.
namespace pelx::HistorySeries {

/// The samples of the last `rangeDays` days before `now` (a sample exactly at the cut-off counts),
/// in their order; every sample when `rangeDays` is below 1.
[[nodiscard]] std::vector<VolumeSample> inPeriod(std::span<const VolumeSample> samples, int rangeDays,
                                                 Date now);

/// The y range of the chart: the lowest and highest used value, each widened by the larger of
/// 50,000,000 bytes and 15% of their distance, so a flat line sits mid-chart. `samples` not empty.
struct Domain {
    double low = 0;
    double high = 0;
};
[[nodiscard]] Domain usedDomain(std::span<const VolumeSample> samples);

/// One drawn point: x in milliseconds since 1970, y in bytes.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
/// The used value of each sample as a point, in order.
[[nodiscard]] std::vector<Point> usedPoints(std::span<const VolumeSample> samples);

/// At most four points per column when `points` (ordered by x) are spread over `columns` equal
/// slices of their x range: the first, lowest, highest and last of each slice, in x order. The
/// line drawn through them covers the same pixels as the full series, so no peak or dip is lost;
/// a series already short enough is returned unchanged.
[[nodiscard]] std::vector<Point> reducedToColumns(std::span<const Point> points, int columns);

/// A size difference as the history writes it: "+" and the size for zero or more, the minus sign
/// (U+2212) and the absolute size otherwise.
[[nodiscard]] std::string signedSize(int64_t difference);

} // namespace pelx::HistorySeries
