#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "Persistence/ChangeClock.h"
#include "Persistence/HistoryWrite.h"
#include "Platform/Trash/TrashVolume.h"
#include "SafeDeletion/DeletionReport.h"
#include "SafeDeletion/RunRecord.h"

namespace pelx {

/// One session's record of what the history has not taken yet, in a file of its own beside the
/// history file, so that a session ending without its normal end (a kill, a logout that closes
/// the display, a power loss) loses nothing: each move of a cleanup just before it is made, the
/// records of a cleanup as its items are done, and at the end of the session the history writes
/// still waiting for the file.
///
/// The file ("<history file>.<UUID>.journal") is made at the first append and locked (flock)
/// for as long as it is open, so another instance never takes a live session's journal for an
/// abandoned one (`JournalRecovery`). Each entry is one line of JSON with the time it was made,
/// so that nothing made before an erase of the history lands after it. An append reaches the file
/// at once (a killed process loses nothing) and the disk within `syncInterval` (a power loss loses
/// at most that much); the disk is flushed at most once per interval.
///
/// Errors: an append that cannot be written is dropped (what part of it reached the file is cut
/// off again) and `failure` says why; nothing throws.
/// Threading: every member is callable from any thread; a thread of its own flushes the disk.
class HistoryJournal {
public:
    struct Options {
        std::chrono::milliseconds syncInterval = std::chrono::seconds(1);
        /// Flushes a file's data to the disk; `fdatasync` but in tests.
        std::function<int(int fd)> sync{};
        /// Writes all of `bytes` to the file and returns 0, or the errno of a failure after
        /// writing part of them; `writeWhole` but in tests.
        std::function<int(int fd, std::string_view bytes)> write{};
        /// Waits out the interval after a flush: returns once `wake` was notified with `stopping()`
        /// true, or `interval` has passed, holding `guard` again, as a condition variable's wait
        /// does. `wake.wait_for` but in tests, where the interval can last until the end.
        std::function<void(std::condition_variable& wake, std::unique_lock<std::mutex>& guard,
                           std::chrono::milliseconds interval, const std::function<bool()>& stopping)>
            rest{};
        /// Stamps the cleanup records and move notes: the session's, shared with its other
        /// writes; a clock of its own over the system clock when none.
        std::shared_ptr<ChangeClock> clock{};
    };

    /// A journal for the history file at `historyPath`; makes nothing until the first append.
    explicit HistoryJournal(std::string historyPath);
    HistoryJournal(std::string historyPath, Options options);
    /// Flushes what was appended and closes the file, which stays for the next start to recover
    /// unless `remove` came first.
    ~HistoryJournal();
    HistoryJournal(const HistoryJournal&) = delete;
    HistoryJournal& operator=(const HistoryJournal&) = delete;

    /// Appends the newest record of a cleanup in progress: `sofar` is the run's report as far as
    /// it goes, its last record the one just done. Stamped by the clock (`Options::clock`).
    /// True when written.
    bool recordCleanup(const DeletionReport& sofar);
    /// Appends the note that the item of `pending` is about to move to the Trash slot it names,
    /// in a Trash on `volume` (nothing: not known, as in older versions' notes), as the next record
    /// of the run `sofar` (`RunRecord::noteMove`). The volume's UUID is written only where it has
    /// one that is well formed (`DiskUuid::isWellFormed`), so other notes read as older versions
    /// wrote them. `givenUp`: the record of the move has landed, said not to be settled, when the
    /// user stopped waiting for its disk; the note is kept to correct it once its Trash is read.
    /// True when written.
    bool noteMove(const DeletionReport& sofar, const DeletionRecord& pending,
                  const std::optional<TrashVolume>& volume, bool givenUp = false);
    /// The run record of a cleanup that keeps its notes and records in `journal`, which its
    /// functions share.
    [[nodiscard]] static RunRecord forRun(const std::shared_ptr<HistoryJournal>& journal);
    /// Appends a history write to land at the next start, with the time it was made. A copy of
    /// a report too long for one line (`JournalLines::longestLine`) goes in parts, one line each,
    /// each with its share of the records and of the changed paths, and lands only whole.
    void write(const HistoryWrite& write);
    /// Forgets everything appended so far (what the history now holds, or what was erased).
    void discard();
    /// A point in what has been appended, for `cutBack`.
    struct Mark {
        off_t size = 0; ///< of the file
        bool torn = false;
    };
    /// Where the appends have reached; nothing when the file cannot be looked at.
    [[nodiscard]] std::optional<Mark> mark() const;
    /// Forgets what was appended after `mark`, keeping what came before it; cut back to nothing,
    /// the file goes, as with `remove`. False when the file could not be cut (`failure` says why).
    bool cutBack(const Mark& mark);
    /// Removes the file: everything it held is in the history. A later append makes a new one.
    void remove();

    /// Why the last append could not be written, or nothing. Localised.
    [[nodiscard]] std::optional<std::string> failure() const;
    /// The file's path; empty while there is none.
    [[nodiscard]] std::string path() const;

    /// A move noted with no record after it: the session ended (or could not write the record)
    /// between the note and the record, so only the Trash knows whether the item moved.
    struct UnsettledMove {
        size_t write = 0;  ///< the run's report in `Contents::writes`
        size_t record = 0; ///< the noted record in that report: moved, with its slot and inode
        std::optional<TrashVolume> volume; ///< of the slot's Trash; nothing in older versions' notes
        bool givenUp = false;              ///< its record has landed as not settled (`noteMove`)
    };

    /// What a journal's text holds, in order, as history writes: the records of each cleanup
    /// run gathered into one report (cancelled, without free space after, stored only where its
    /// id is not stored yet), placed where the run began; a move noted and not recorded after is
    /// in the report as moved and listed in `unsettled`. Entries made before `erasedAt` are
    /// left out: they were erased. A line that is not a whole, known entry (cut short by a power
    /// loss, garbage, nested deeper than `HistoryWrite::nestingLimit`, longer than
    /// `JournalLines::longestLine`) is skipped and counted in `unreadLines`; the lines after it
    /// are read. So is every part of a report's copy written in parts that does not come back
    /// whole (a part missing, out of order, doubled or of another copy, as a full disk or a kill
    /// while the parts are written leaves it). An empty line (left by an append whose torn part
    /// could not be cut off) is no entry and no damage.
    struct Contents {
        std::vector<HistoryWrite> writes;
        int64_t unreadLines = 0;
        std::vector<UnsettledMove> unsettled;
    };
    [[nodiscard]] static Contents read(std::string_view text, std::optional<Date> erasedAt = std::nullopt);
    /// The same of the journal file open at `fd`, read a line at a time (`JournalLines`): a
    /// file of any size, sparse or not, is never held whole.
    [[nodiscard]] static Contents read(int fd, std::optional<Date> erasedAt = std::nullopt);

    /// "<history file>." and ".journal": what every journal's name begins and ends with.
    [[nodiscard]] static std::string namePrefix(const std::string& historyPath);
    static constexpr std::string_view nameSuffix = ".journal";

private:
    class Reading;

    /// The keys of a journal's own lines: a cleanup's record, a move noted before it is made, a
    /// part of a write too long for one line ({"part": i, "parts": n, "write": {...}}), the file
    /// system of a noted move's Trash, a note whose record landed as not settled, and when a line
    /// was made.
    static constexpr std::string_view cleanupKey = "cleanup";
    static constexpr std::string_view movingKey = "moving";
    static constexpr std::string_view partKey = "part";
    static constexpr std::string_view partsKey = "parts";
    static constexpr std::string_view writeKey = "write";
    static constexpr std::string_view trashKey = "trash";
    static constexpr std::string_view givenUpKey = "givenUp";
    static constexpr std::string_view madeKey = "made";

    /// Appends `line`; a failed append leaves no part of it before the next. Takes lock_. True
    /// when written.
    bool append(const std::string& line);
    /// The line of one record of the run `sofar` under `key`, with `extra` (",\"key\":value")
    /// after it.
    [[nodiscard]] std::string runLine(std::string_view key, const DeletionReport& sofar,
                                      const DeletionRecord& record, const std::string& extra = {}) const;
    bool open(); ///< under lock_
    void flushLoop();

    const std::string historyPath_;
    const Options options_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    int fd_ = -1;
    std::string path_;
    bool dirty_ = false; ///< appended since the last flush
    bool torn_ = false;  ///< the file ends in part of a line that could not be cut off
    bool stopping_ = false;
    std::optional<std::string> failure_;
    std::thread flusher_; ///< started with the file
};

} // namespace pelx
