#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Persistence/ChangeClock.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/HistoryWrite.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

/// Writes to the history store off the main thread: deletion reports (encoding one of tens of
/// thousands of records takes longer than a frame), saved actions and watched folders, so the
/// window never waits for a lock another process holds on the file. Writes land one after
/// another in the order given, and a copy of a report (after a put-back) lands record by record
/// (`HistoryWrite::Report`); a copy given while an earlier copy waits takes its place, with the
/// records both change and the earlier copy's report time (so that an erase after it still takes
/// the report), so one report waits once. A write is never stamped as made before one
/// given earlier, so that they keep their order after the clock was set back. Each write lands
/// in a transaction of its own, so a write made before an erase never lands after it
/// (`HistoryWrite::apply`); with a change clock it is stamped there, after the newest stamp the
/// history holds, so the main thread reads nothing of the store to stamp a change. Of two
/// instances' changes of one thing, the one that lands later then stays, also when it waited for
/// the other's lock. A write the store refuses
/// (a lock held elsewhere, a full disk) is kept, with those given after it, and tried again every
/// `retryAfter` until it is written; `finish` hands back what is still kept at the end, for the journal.
/// Work that must come after the writes given before it (a read that shows them, an erase) is
/// queued among them (`after`), so the main thread never takes the store's lock for it.
///
/// Threading: `write`, `after`, `wait`, `finish` and `unsaved` on the main thread (`unsaved` on
/// any); the writing runs on a thread of its own and touches only the store, which is safe from
/// any thread, and what it was given. The destructor finishes when `finish` was not called.
class ReportSaver {
public:
    using Write = HistoryWrite;
    /// Work queued among the writes; told whether every write given before it was written (false:
    /// one was refused and is kept for the next try).
    using Task = std::function<void(bool written)>;

    /// `beforeWrite`: runs on the writing thread before each try of a write, outside the lock;
    /// nothing but in tests, which hold a write in progress there. `clock`: the session's change
    /// clock, which stamps each write as it lands (and learns the history's newest stamp there);
    /// without one a write lands with the stamp it was given.
    explicit ReportSaver(std::chrono::milliseconds retryAfter = std::chrono::seconds(2),
                         std::function<void()> beforeWrite = {}, std::shared_ptr<ChangeClock> clock = {});
    ReportSaver(const ReportSaver&) = delete;
    ReportSaver& operator=(const ReportSaver&) = delete;
    ~ReportSaver();

    /// Runs `write` on `store` after every write given before, until it succeeds; `store` must
    /// outlive the saver.
    void write(HistoryStore& store, Write write);
    /// Runs `task` on the writing thread once every write given before it was written, or as soon
    /// as one of them is refused (without waiting for the next try); writes given after it wait
    /// for it. Every task runs, those still queued at `finish` before it returns.
    void after(Task task);
    /// Returns once every write given so far was written and every task given so far ran, or
    /// once a write was refused and is kept for the next try (waiting then could take for ever).
    void wait() const;
    /// The number of writes given and not written yet, counting only after one was refused.
    [[nodiscard]] int unsaved() const;
    /// True when every write given so far is written.
    [[nodiscard]] bool idle() const;
    /// Tries what is kept once more, in order, stops the writing and hands back, in order, the
    /// writes not written. Nothing is written after it returns.
    [[nodiscard]] std::vector<Write> finish();

private:
    struct Pending {
        HistoryStore* store;
        Write write;
        Task task; ///< set: a task, not a write
    };
    void work();
    /// True when a task waits behind the first of the queue. Under `lock_`.
    [[nodiscard]] bool taskBehind() const;
    /// Takes out the tasks behind the first of the queue. Under `lock_`.
    [[nodiscard]] std::vector<Task> takeTasksBehind();

    const std::chrono::milliseconds retryAfter_;
    const std::function<void()> beforeWrite_;
    const std::shared_ptr<ChangeClock> clock_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::deque<Pending> queue_;
    bool refused_ = false; ///< the first write of the queue was refused at its last try
    bool writing_ = false; ///< the first write of the queue is being written
    bool stopping_ = false;
    Date lastMade_{};    ///< when the last write given was made
    std::thread worker_; ///< last: starts once everything it reads is made
};

} // namespace pelx
