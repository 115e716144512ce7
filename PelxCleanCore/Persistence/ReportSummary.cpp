/*
 * Folds a report's records into one count and one byte total per status in a single pass, so
 * totals need no records afterwards.
 */
#include "Persistence/ReportSummary.h"

#include <numeric>

namespace pelx {

ReportSummary ReportSummary::of(const DeletionReport& report) {
    ReportSummary summary{report.id,        report.started,    report.finished, report.mode,
                          report.cancelled, report.freeBefore, report.freeAfter};
    for (const DeletionRecord& record : report.records) {
        // The status value itself is the index, so it must stay below the size of
        // `allDeletionStatuses`.
        const auto status = static_cast<size_t>(record.status);
        ++summary.counts[status];
        summary.allocatedSizes[status] += record.allocatedSize;
    }
    return summary;
}

int64_t ReportSummary::records() const { return std::accumulate(counts.begin(), counts.end(), int64_t{0}); }

} // namespace pelx
