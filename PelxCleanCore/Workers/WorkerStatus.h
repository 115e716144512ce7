#pragma once

#include <mutex>
#include <utility>

#include "Workers/CancelFlag.h"

namespace pelx {

/// The cancel flag and the polled progress snapshot of one long-running worker, with the one
/// contract every worker keeps, so that the application model and the workflow runner poll and
/// stop all of them the same way. The workers: `FileScanner` (`progress`: `ScanProgress`; it
/// keeps its counters under its own walk lock and uses a `CancelFlag` alone), `DuplicateFinder`
/// (`progress`: `DuplicateProgress`), `SimilarImageFinder` (`progress`: `SimilarProgress`),
/// `DeletionEngine` (`completed`: items processed) and `CleanupCatalog::discover`, which has
/// no object and takes the cancel test as a callback (`CancelFlag::test`).
///
/// The contract:
/// - One job per worker. A worker serves one run; its flag, once set, stays set and its counters
///   are never reset, so a new worker is made for every job. `run` (`execute`, `discover`) blocks
///   its caller until every thread it started has ended: call it off the main thread.
/// - Threading. `cancel` and the progress read may be called from any thread at any time, also
///   before the run starts and after it ended. Neither ever waits for file access: the lock is
///   held only to copy or change the snapshot, never during I/O, and a worker never holds it
///   together with another lock. Polling every tenth of a second costs nothing measurable.
/// - Consistency. A snapshot is one copy taken under the lock, so it is never torn: fields the
///   worker changes in one `update` (a new stage with its total and a zero count) are seen
///   together. Counts only grow within a stage. After the run has returned, the snapshot holds
///   the last state the worker wrote; the result, not the snapshot, carries the final figures.
/// - Cancel. `cancel` returns at once and takes effect at the worker's next cancel test, which
///   each worker's header places (per folder taken, per file and per 1 MiB chunk, per image and
///   per 64 pairs, per item, per rule and per candidate). Work in hand finishes; nothing starts
///   after a test has seen the flag. The run then returns normally with `cancelled` true and
///   what it finished (discovery: the items found so far); nothing is thrown. A cancel before
///   the run means the run starts no unit of work; a cancel that arrives after the last unit
///   still marks the result cancelled.
///
/// `Progress` is a copyable value type; `WorkerStatus()` holds `Progress{}`.
template <typename Progress>
class WorkerStatus {
public:
    WorkerStatus() = default;
    WorkerStatus(const WorkerStatus&) = delete;
    WorkerStatus& operator=(const WorkerStatus&) = delete;

    /// Sets the cancel flag for good. Any thread, any time, any number of times.
    void cancel() noexcept { cancelled_.set(); }
    /// The cancel test: no lock, cheap enough for every item of an inner loop. Any thread.
    [[nodiscard]] bool isCancelled() const noexcept { return cancelled_.isSet(); }
    /// The cancel test as a callback; valid while this status lives.
    [[nodiscard]] std::function<bool()> cancelTest() const { return cancelled_.test(); }

    /// A copy of the snapshot, taken under the lock. Any thread.
    [[nodiscard]] Progress progress() const {
        const std::lock_guard<std::mutex> guard(lock_);
        return progress_;
    }

    /// Runs `change(Progress&)` under the lock and returns what it returns (by value). Everything
    /// one call writes is seen together. The worker's own data that must change together with the
    /// snapshot (the duplicate finder's unreadable list) may be touched here too and is then
    /// guarded by this lock. `change` must be short, do no I/O and not call back into this status.
    template <typename Change>
    auto update(Change&& change) {
        const std::lock_guard<std::mutex> guard(lock_);
        return std::forward<Change>(change)(progress_);
    }

private:
    mutable std::mutex lock_;
    Progress progress_{};
    CancelFlag cancelled_;
};

} // namespace pelx
