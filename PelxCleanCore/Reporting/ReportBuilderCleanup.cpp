// The report builders over cleanup candidates and cleanup runs (part of ReportBuilder).
#include "CleanupPlanner/CleanupPlan.h"
#include "Reporting/ReportBuilder.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::ReportBuilder {

// Rows and totals are both taken from the plan and not from `items`, so an entry the plan drops is
// missing from the table, the count and the sizes alike.
std::vector<ReportSection> candidates(const std::string& title, const std::vector<CleanupItem>& items) {
    const CleanupPlan plan(items);
    std::vector<std::vector<std::string>> rows;
    rows.reserve(plan.items().size());
    // The call is written `pelx::title` because the parameter `title` hides the function here. An
    // item without an owner gets an empty cell, so the later columns stay in place.
    for (const CleanupItem& item : plan.items())
        rows.push_back({item.path, item.owner.value_or(""), pelx::title(item.risk),
                        ByteFormat::string(item.measurement.allocated), item.reason});
    return {ReportSection(title,
                          {{L("Items"), ByteFormat::count(int64_t(plan.items().size()))},
                           {L("Content size"), ByteFormat::string(plan.logicalSize())},
                           {L("Size on disk"), ByteFormat::string(plan.allocatedSize())},
                           {L("Estimated recoverable"), plan.recoverable().text()}},
                          {L("Path"), L("Owner"), L("Risk"), L("Size on disk"), L("Reason")}, std::move(rows),
                          std::nullopt)};
}

// The facts are gathered step by step because some depend on the run, while the table has one row
// for each record whatever its outcome.
std::vector<ReportSection> cleanupResults(const DeletionReport& report) {
    std::vector<ReportSection::Fact> facts = {{L("Started"), ByteFormat::dateTime(report.started)},
                                              {L("Finished"), ByteFormat::dateTime(report.finished)}};
    // Walking the fixed list of statuses gives the facts the same order in every report, however
    // the records are ordered. Count and size share one value, as a fact has just a label and a
    // value; the PDF skips facts of any other length.
    for (const DeletionStatus status : allDeletionStatuses)
        if (const int64_t count = report.count(status); count > 0)
            facts.push_back({title(status), ByteFormat::count(count) + " \u00B7 " +
                                                ByteFormat::string(report.allocated(status))});
    // The two figures are shown as a pair or not at all. The test is for presence, not amount, so
    // a measured zero still appears.
    if (report.freeBefore && report.freeAfter) {
        facts.push_back({L("Free space before"), ByteFormat::string(*report.freeBefore)});
        facts.push_back({L("Free space after"), ByteFormat::string(*report.freeAfter)});
    }

    std::vector<std::vector<std::string>> rows;
    rows.reserve(report.records.size());
    for (const DeletionRecord& record : report.records)
        rows.push_back(
            {record.path, title(record.status), ByteFormat::string(record.allocatedSize), record.detail});
    // The note depends on the mode alone: any mode other than moving to the Trash gets the
    // sentence on permanent deletion, even when no record succeeded.
    return {
        ReportSection(L("Cleanup results"), facts, {L("Path"), L("Outcome"), L("Size on disk"), L("Detail")},
                      std::move(rows),
                      report.mode == DeletionMode::moveToTrash
                          ? L("Items moved to the Trash still occupy disk space until the Trash is emptied.")
                          : L("Permanently deleted items cannot be recovered without a backup."))};
}

} // namespace pelx::ReportBuilder
