/*
 * Fits a least-squares line through a volume's samples: one pass turns them into days and used
 * bytes and sums both, a second takes deviations from the means, whose ratio is the slope.
 */
#include "Intelligence/Trend.h"

#include <vector>

#include "Persistence/UnixTime.h"

namespace pelx::Trend {

namespace {

constexpr size_t minimumSamples = 3;
// Less than six hours of samples says more about the time of day than about a trend.
constexpr double minimumSpan = 21'600;
constexpr double secondsPerDay = 86'400;

} // namespace

std::optional<double> bytesPerDay(std::span<const VolumeSample> samples) {
    if (samples.size() < minimumSamples) return std::nullopt;
    const double first = UnixTime::seconds(samples.front().date);
    // The difference is signed, so input in the wrong order comes out negative and ends here too.
    if (UnixTime::seconds(samples.back().date) - first < minimumSpan) return std::nullopt;

    std::vector<double> days, used;
    days.reserve(samples.size());
    used.reserve(samples.size());
    double sumX = 0, sumY = 0;
    for (const VolumeSample& sample : samples) {
        days.push_back((UnixTime::seconds(sample.date) - first) / secondsPerDay);
        used.push_back(static_cast<double>(sample.used()));
        sumX += days.back();
        sumY += used.back();
    }
    // Used bytes of 10, 20 and 30 on days 0, 1 and 2 have means 1 and 20, so sxy is 20, sxx is 2
    // and the slope is 10 bytes per day.
    const double count = static_cast<double>(samples.size());
    const double meanX = sumX / count, meanY = sumY / count;
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        sxy += (days[i] - meanX) * (used[i] - meanY);
        sxx += (days[i] - meanX) * (days[i] - meanX);
    }
    if (sxx > 0) return sxy / sxx;
    return std::nullopt;
}

} // namespace pelx::Trend
