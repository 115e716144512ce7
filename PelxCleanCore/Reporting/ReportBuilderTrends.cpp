// The report builder over volume samples (part of ReportBuilder).
#include <cmath>
#include <limits>

#include "Intelligence/Trend.h"
#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::ReportBuilder {

namespace {

/// The newest samples a trend table shows.
constexpr size_t trendRows = 400;

/// "+1.2 GB" or "−1.2 GB" (U+2212): the rate's sign, then its magnitude cut to whole bytes.
std::string signedSize(double bytesPerDay) {
    // The sign is written separately, so ByteFormat gets the magnitude alone: -1536.7 becomes 1536
    // behind a minus.
    const double magnitude =
        std::min(std::trunc(std::abs(bytesPerDay)), double(std::numeric_limits<int64_t>::max()));
    // The sign comes from the uncut rate, and a rate of exactly 0 takes "+".
    return (bytesPerDay >= 0 ? "+" : "\u2212") + ByteFormat::string(int64_t(magnitude));
}

} // namespace

// Expects samples oldest first: the front one dates the start of monitoring and the tail supplies
// the table. The facts cover every sample, the table only the tail.
std::vector<ReportSection> trends(const std::vector<VolumeSample>& samples, const VolumeInfo& volume) {
    std::vector<ReportSection::Fact> facts = {{L("Volume"), volume.name},
                                              {L("Samples"), ByteFormat::count(int64_t(samples.size()))}};
    // front() on an empty vector is undefined, so without samples this fact is left out.
    if (!samples.empty())
        facts.push_back({L("Monitoring since"), ByteFormat::dateTime(samples.front().date)});
    if (const std::optional<double> rate = Trend::bytesPerDay(samples))
        facts.push_back({L("Change in used space per day"), signedSize(*rate)});

    std::vector<std::vector<std::string>> rows;
    // Compared before subtracting, since size_t would wrap below zero: 1000 samples start at index
    // 600, 400 or fewer at 0.
    const size_t first = samples.size() > trendRows ? samples.size() - trendRows : 0;
    for (size_t i = first; i < samples.size(); ++i)
        rows.push_back({ByteFormat::dateTime(samples[i].date), ByteFormat::string(samples[i].used()),
                        ByteFormat::string(samples[i].available)});
    return {ReportSection(
        L("Storage trends"), facts, {L("Date"), L("Used"), L("Free")}, std::move(rows),
        L("History exists only from the first sample recorded by Pelx Clean, and only while the "
          "application was running."))};
}

} // namespace pelx::ReportBuilder
