#pragma once

#include <future>

#include "Persistence/HistoryStore.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// Writes deletion reports to the history store off the main thread: encoding a report of tens
/// of thousands of records takes longer than a frame. Saves land one after another in the order
/// given, so a later copy of a report (after a put-back) always replaces the earlier one.
///
/// Threading: `save` and `wait` on the main thread; the writing runs on a thread of its own and
/// touches only the store, which is safe from any thread, and the report it was given. The
/// destructor waits for the saves still running.
class ReportSaver {
public:
    ReportSaver() = default;
    ReportSaver(const ReportSaver&) = delete;
    ReportSaver& operator=(const ReportSaver&) = delete;
    ~ReportSaver() { wait(); }

    /// Stores `report` in `store` after every save given before; `store` must outlive the save.
    void save(HistoryStore& store, DeletionReport report);
    /// Returns once every save given so far is written.
    void wait() const {
        if (pending_.valid()) pending_.wait();
    }

private:
    std::future<void> pending_;
};

} // namespace pelx
