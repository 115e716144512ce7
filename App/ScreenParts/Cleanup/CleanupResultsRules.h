#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Base/Date.h"
#include "Reporting/Report.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx::CleanupResultsRules {

/// The report shown for `reportId`: the first of `operations` with that id, else `lastReport`
/// when it has that id, else none. The last report is never shown under another report's id,
/// so a sheet never shows the results of a cleanup it was not opened for.
[[nodiscard]] std::optional<DeletionReport> findReport(const std::vector<DeletionReport>& operations,
                                                       const std::optional<DeletionReport>& lastReport,
                                                       const std::string& reportId);

/// Whether the Put Back button of `record` is offered: moved to the Trash, not put back yet,
/// and its place in the Trash known.
[[nodiscard]] bool canPutBack(const DeletionRecord& record);

/// The exported form of `report`: titled "Cleanup results" (also for a stopped run), generated
/// at `now`, scoped "%d items" over every record, without limitations.
[[nodiscard]] Report exportReport(const DeletionReport& report, Date now, std::string appVersion);

} // namespace pelx::CleanupResultsRules
