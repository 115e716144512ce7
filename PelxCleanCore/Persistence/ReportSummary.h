#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Date.h"
#include "SafeDeletion/DeletionMode.h"
#include "SafeDeletion/DeletionReport.h"
#include "SafeDeletion/DeletionStatus.h"

namespace pelx {

/// What a list of cleanup runs shows of one run without its records: its id, dates, mode, whether
/// it was stopped, the free space around it, and the number and allocated size of its records of
/// each status. The history keeps one beside each report (`HistoryStore::summaries`), so listing
/// the runs reads no records. It holds no record, so nothing can store it as a report: a report
/// is written only from a `DeletionReport`. A plain value; any thread.
struct ReportSummary {
    std::string id;
    Date started;
    Date finished;
    DeletionMode mode = DeletionMode::moveToTrash;
    bool cancelled = false;
    std::optional<int64_t> freeBefore;
    std::optional<int64_t> freeAfter;
    /// By status, in the order of `allDeletionStatuses`.
    std::array<int64_t, allDeletionStatuses.size()> counts{};
    std::array<int64_t, allDeletionStatuses.size()> allocatedSizes{};

    /// The summary of `report`.
    [[nodiscard]] static ReportSummary of(const DeletionReport& report);

    /// As `DeletionReport::count` and `allocated` say of the report summed up.
    [[nodiscard]] int64_t count(DeletionStatus status) const { return counts[static_cast<size_t>(status)]; }
    [[nodiscard]] int64_t allocated(DeletionStatus status) const {
        return allocatedSizes[static_cast<size_t>(status)];
    }
    /// The number of records of the run.
    [[nodiscard]] int64_t records() const;

    friend bool operator==(const ReportSummary&, const ReportSummary&) = default;
};

} // namespace pelx
