#include "ScreenParts/Cleanup/CleanupResultsRules.h"

#include <algorithm>

#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::CleanupResultsRules {

std::optional<DeletionReport> findReport(const std::vector<DeletionReport>& operations,
                                         const std::optional<DeletionReport>& lastReport,
                                         const std::string& reportId) {
    const auto found = std::find_if(operations.begin(), operations.end(),
                                    [&](const DeletionReport& report) { return report.id == reportId; });
    if (found != operations.end()) return *found;
    if (lastReport && lastReport->id == reportId) return lastReport;
    return std::nullopt;
}

bool canPutBack(const DeletionRecord& record) {
    return record.status == DeletionStatus::movedToTrash && !record.restored && record.trashPath.has_value();
}

Report exportReport(const DeletionReport& report, Date now, std::string appVersion) {
    return Report(L("Cleanup results"), L("%d items", static_cast<int64_t>(report.records.size())), {},
                  ReportBuilder::cleanupResults(report), now, std::move(appVersion));
}

} // namespace pelx::CleanupResultsRules
