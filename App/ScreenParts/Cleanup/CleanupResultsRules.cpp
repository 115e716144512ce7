/*
 * Holds the decisions behind the cleanup results as free functions without widgets or stored
 * state: which report to show, which records can be put back, and how records are counted and
 * worded. The list model, the row delegate and the results sheet call them, so that texts, buttons
 * and figures follow the same rules.
 */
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
    // Reached only when the operations lack the id, so an entry there takes precedence over the
    // last report.
    if (lastReport && lastReport->id == reportId) return lastReport;
    return std::nullopt;
}

bool canPutBack(const DeletionRecord& record) {
    return record.status == DeletionStatus::movedToTrash && !record.restored && record.trashPath.has_value();
}

ResultTile stillInTrash(const DeletionReport& report) {
    ResultTile tile{std::string(rawValue(DeletionStatus::movedToTrash)), title(DeletionStatus::movedToTrash)};
    for (const DeletionRecord& record : report.records) {
        // Unlike canPutBack, this does not ask for a trash path: a record without one still counts
        // as in the Trash although it gets no button.
        if (record.status != DeletionStatus::movedToTrash || record.restored) continue;
        ++tile.count;
        tile.allocated += record.allocatedSize;
    }
    return tile;
}

std::vector<ResultTile> tiles(const DeletionReport& report) {
    std::vector<ResultTile> result;
    for (const DeletionStatus status : allDeletionStatuses) {
        if (status == DeletionStatus::movedToTrash) {
            const ResultTile moved = stillInTrash(report);
            // What was put back is found by subtraction: if the report counts 10 moved records and
            // 7 are still in the Trash, this tile shows 3, and the sizes are split the same way.
            const ResultTile putBack{"putBack", L("Put back"), report.count(status) - moved.count,
                                     report.allocated(status) - moved.allocated};
            for (const ResultTile& tile : {moved, putBack})
                if (tile.count > 0) result.push_back(tile);
            continue;
        }
        if (const int64_t count = report.count(status); count > 0)
            result.push_back({std::string(rawValue(status)), title(status), count, report.allocated(status)});
    }
    return result;
}

std::string outcome(const DeletionRecord& record) {
    // Tested first, because a restored record keeps its status and would otherwise still read as
    // moved to the Trash.
    if (record.restored) return L("%@ — %@", L("Put back"), L("Back in its original location."));
    return L("%@ — %@", title(record.status), record.detail);
}

Report exportReport(const DeletionReport& report, Date now, std::string appVersion) {
    return Report(L("Cleanup results"), L("%d items", static_cast<int64_t>(report.records.size())), {},
                  ReportBuilder::cleanupResults(report), now, std::move(appVersion));
}

} // namespace pelx::CleanupResultsRules
