#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "SafeDeletion/DeletionReport.h"

namespace pelx::UnsavedReport {

// A cleanup's worker keeps its report in a slot the model's end can still read when the result
// never reaches the main thread. The slot is handed across threads under this lock rather than
// through the thread pool's own ordering, which thread checkers cannot see.

inline std::mutex& lock() {
    static std::mutex slotLock;
    return slotLock;
}

/// Puts a copy of `report` in `slot`. Any thread.
inline void keep(std::optional<DeletionReport>& slot, const DeletionReport& report) {
    const std::lock_guard guard(lock());
    slot = report;
}

/// Takes what `slot` holds, leaving it empty. Any thread.
[[nodiscard]] inline std::optional<DeletionReport> take(std::optional<DeletionReport>& slot) {
    const std::lock_guard guard(lock());
    return std::exchange(slot, std::nullopt);
}

} // namespace pelx::UnsavedReport
