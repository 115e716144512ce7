#pragma once

#include <cstdint>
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

/// One tile of the results header: what a status's records came to.
struct ResultTile {
    std::string name;  ///< the status's raw value, or "putBack"
    std::string title; ///< localised
    int64_t count = 0;
    int64_t allocated = 0;
};

/// The header's tiles in status order, statuses without records left out. The records put back
/// since the run leave "Moved to Trash", which counts what is still in the Trash, for a "Put
/// back" tile right after it.
[[nodiscard]] std::vector<ResultTile> tiles(const DeletionReport& report);

/// The records of `report` still in the Trash (moved there and not put back) and the sum of
/// their allocated sizes.
[[nodiscard]] ResultTile stillInTrash(const DeletionReport& report);

/// A record's outcome line, "<outcome> — <detail>": a record put back says it is back in its
/// place instead of its status and the detail of where the run had left it.
[[nodiscard]] std::string outcome(const DeletionRecord& record);

/// The exported form of `report`: titled "Cleanup results" (also for a stopped run), generated
/// at `now`, scoped "%d items" over every record, without limitations.
[[nodiscard]] Report exportReport(const DeletionReport& report, Date now, std::string appVersion);

} // namespace pelx::CleanupResultsRules
