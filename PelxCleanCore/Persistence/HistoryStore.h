#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Base/Date.h"
#include "Persistence/FolderSample.h"
#include "Persistence/ReportSummary.h"
#include "Persistence/VolumeSample.h"
#include "SafeDeletion/DeletionReport.h"
#include "StorageAccounting/Measurement.h"
#include "StorageAccounting/VolumeInfo.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelx {

/// The application's only persistent state: one SQLite database of volume capacity samples,
/// watched folders and their size samples, deletion reports and JSON documents (saved actions),
/// with when each watched folder, document, report and record last changed (`changedAt`).
///
/// Errors: only the constructor throws. A file that opens but cannot be written (read-only, in a
/// folder that cannot be written, on a full disk, or with tables another version made that cannot
/// take this version's rows) opens anyway, for reading, with `writeRefusal` saying why; so does
/// one whose write fails for want of space later. Every write returns
/// whether it was stored, so a caller can keep what a busy lock or a full disk refused and try
/// again; every read that fails gives an empty list or nothing.
///
/// Threading: callable from any thread. Every statement runs whole (prepare, bind, step,
/// finalize, row reading included) under one lock, so statements of concurrent callers never
/// interleave; a `transaction` holds it from its start to its end. An operation made of two statements
/// (recording a volume sample: a read, then the insert) does not hold the lock between them. A second process
/// writing the same file waits for up to `busyTimeoutMilliseconds` instead of losing its write, unless the
/// caller asks a sample not to wait.
class HistoryStore {
public:
    /// How long a statement waits for another connection's write lock before giving up. Long
    /// enough for another instance's report to be written; short enough not to hang the UI.
    static constexpr int busyTimeoutMilliseconds = 5000;

    /// Opens (creating if needed) the database at `path`, creating its folder and missing
    /// parents first; without a path, a private in-memory database that lives exactly as long
    /// as the store. Applies the schema at every open: a new file gets every table, an existing
    /// one keeps its tables and rows. Throws std::filesystem::filesystem_error when the folder
    /// cannot be created, and StoreError when SQLite cannot open the file, or cannot apply the
    /// schema to it and cannot read it either (for example a file that is not a database). A
    /// file it can read but not write opens read-only (`writeRefusal`). `busyMilliseconds`:
    /// how long a statement waits for another connection's lock.
    explicit HistoryStore(const std::optional<std::string>& path,
                          int busyMilliseconds = busyTimeoutMilliseconds);
    /// Closes the database.
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    /// "<data home>/Pelx Clean/history.sqlite", where the data home is $XDG_DATA_HOME when that
    /// is an absolute path, else "$HOME/.local/share" (the user's application-data folder on
    /// a freedesktop.org system). Creates nothing.
    [[nodiscard]] static std::string defaultPath();
    /// The same in the data folder `dataHome`, as given: reads nothing.
    [[nodiscard]] static std::string defaultPathIn(const std::string& dataHome);

    /// Why nothing can be written to this store: decided when it opened (the file is read-only,
    /// or one of its tables cannot take this version's rows), or the disk is full, which a write
    /// that failed for want of space tells at any time. Nothing when it can be written (a write
    /// may still fail for a while: a lock held elsewhere). Localised; any thread.
    [[nodiscard]] std::optional<std::string> writeRefusal() const;

    // Volume samples -------------------------------------------------------------------------

    /// Adds a sample of `volume` (keyed by `VolumeInfo::id()`) taken `at`, unless the newest
    /// stored sample of that volume is less than `minimumInterval` seconds older (a negative
    /// age, after the clock was set back, counts as less) and free space moved by less than
    /// 1,000,000 bytes either way. The first sample of a volume is always written. False when a
    /// sample was due and could not be written; `waitForLock` false fails at once on a lock held
    /// elsewhere instead of waiting for it.
    bool record(const VolumeInfo& volume, Date at, double minimumInterval, bool waitForLock = true);
    /// The samples of one volume at or after `since` (every sample without it), oldest first.
    [[nodiscard]] std::vector<VolumeSample> volumeSamples(const std::string& volumeID,
                                                          std::optional<Date> since = std::nullopt);
    /// The date of the oldest sample of any volume; nothing when there is none (or it lies
    /// before 1970).
    [[nodiscard]] std::optional<Date> monitoringStart();

    // Watched folders -------------------------------------------------------------------------

    /// Adds a watched folder; watching it again changes nothing. False when not written.
    bool watch(const std::string& path);
    /// Removes a watched folder; its samples stay and show again if it is watched again. False
    /// when not written.
    bool unwatch(const std::string& path);
    /// The watched folders in byte order.
    [[nodiscard]] std::vector<std::string> watched();
    /// Adds one measurement of `folder` taken `at` (no throttle). False when not written;
    /// `waitForLock` as for volume samples.
    bool record(const std::string& folder, const Measurement& measurement, Date at, bool waitForLock = true);
    /// The measurements of one folder, oldest first.
    [[nodiscard]] std::vector<FolderSample> folderSamples(const std::string& path);

    // Deletion reports ------------------------------------------------------------------------

    /// Stores `report` under its id with its summary, both or neither, replacing an earlier copy
    /// (as after a restore). Only a whole report is ever stored: a `ReportSummary` cannot be.
    /// False when not written.
    bool save(const DeletionReport& report);
    /// Stores `report` and its summary unless a report with its id is stored already. False when
    /// not written.
    bool saveIfAbsent(const DeletionReport& report);
    /// The `limit` reports with the latest start times, newest first. A stored report that no
    /// longer decodes is left out; the others keep their order.
    [[nodiscard]] std::vector<DeletionReport> operations(int64_t limit);
    /// The stored report with `id` (in any case); nothing when there is none or it no longer
    /// decodes.
    [[nodiscard]] std::optional<DeletionReport> report(std::string_view id);
    /// The summaries of the `limit` reports with the latest start times, newest first, read
    /// without a record. A report without one (stored by an older version) is not among them:
    /// `fillSummaries` makes it.
    [[nodiscard]] std::vector<ReportSummary> summaries(int64_t limit);
    /// True when a stored report has no summary: a history an older version wrote.
    [[nodiscard]] bool summariesMissing();
    /// Makes the summary of each stored report that has none, newest first, decoding the report
    /// outside the lock, and writes it beside the report, one report a transaction, while the
    /// history can be written: a report changed or removed meanwhile keeps what it has. A report
    /// that no longer decodes gets none (it is not listed either). Gives the summaries made and
    /// not written (refused, or a lock held elsewhere), newest first, of which a list of `limit`
    /// runs may show: at most `limit`, so a history that cannot be written decodes no more
    /// reports than that. Writes nothing once the history refuses writes (`writeRefusal`). Slow
    /// on a long history: not on the main thread.
    std::vector<ReportSummary> fillSummaries(int64_t limit);

    // Documents ---------------------------------------------------------------------------------

    /// Stores a document of type `T` under (`kind`, `id`), replacing an earlier one. `T`
    /// provides `json()`, returning the text or, when it can fail, an optional text; a
    /// document that does not encode is not stored. False when not written.
    template <typename T>
    bool saveDocument(const T& value, std::string_view kind, std::string_view id) {
        const std::optional<std::string> json = value.json();
        return json && saveDocumentJson(*json, kind, id);
    }
    /// The documents of `kind` ordered by id (byte order) that decode with `T::fromJson`
    /// (string_view in, optional `T` out); the others are left out.
    template <typename T>
    [[nodiscard]] std::vector<T> documents(std::string_view kind) {
        std::vector<T> decoded;
        for (const std::string& json : documentJson(kind))
            if (std::optional<T> value = T::fromJson(json)) decoded.push_back(std::move(*value));
        return decoded;
    }
    /// Stores encoded JSON under (`kind`, `id`), replacing an earlier document. False when not
    /// written.
    bool saveDocumentJson(std::string_view json, std::string_view kind, std::string_view id);
    /// The stored JSON of every document of `kind`, ordered by id; empty texts left out.
    [[nodiscard]] std::vector<std::string> documentJson(std::string_view kind);
    /// Removes one document; removing one that does not exist does nothing. False when not
    /// written.
    bool deleteDocument(std::string_view kind, std::string_view id);

    // Change times -------------------------------------------------------------------------------

    /// What a change time is kept for. `kind` and `id` name one thing of the subject: a watched
    /// folder (kind empty, id its path), a document (its kind and id), a report's whole copy
    /// (kind empty, id the report's id) or one record of a report (kind the report's id, id the
    /// record's path).
    enum class Subject { watched, document, report, record };
    struct Change {
        Subject subject;
        std::string_view kind;
        std::string_view id;
    };
    /// When the thing last changed (removals included), by the time the change was made, so
    /// that a change made earlier and landing later is dropped (`HistoryWrite::apply`). Nothing
    /// when no time is kept, as for everything a history of an older version holds: the oldest.
    [[nodiscard]] std::optional<Date> changedAt(const Change& change);
    /// The kept times of every thing of `subject` under `kind`, by id.
    [[nodiscard]] std::map<std::string, Date> changesOf(Subject subject, std::string_view kind);
    /// The latest change time the history keeps, the erase mark included: a session stamps its
    /// changes later than this (`ChangeClock`). Nothing when it keeps none.
    [[nodiscard]] std::optional<Date> newestStamp();
    /// Keeps `made` as the time of `change`, replacing the one kept. False when not written.
    bool noteChange(const Change& change, Date made);
    /// Forgets the times of every thing of `subject` under `kind`. False when not written.
    bool forgetChanges(Subject subject, std::string_view kind);

    /// Empties the volume samples, folder samples and deletion reports (with the times of
    /// reports and records); watched folders and documents stay. Notes the erase `at`, or just
    /// after the newest change time the history keeps when that is later (`newestStamp`; the mark
    /// `erasedAt` reads), so that no change made before it lands afterwards, from any instance or
    /// journal (`HistoryWrite::apply`). All or nothing; false when not written.
    bool eraseAll(Date at = std::chrono::system_clock::now());
    /// When the history was last erased: a moment later than `at` of every `eraseAll` so far, or
    /// the latest moment a `Date` holds when that is where `at` lies (a document of kind
    /// `erasedKind`). Nothing when it never was.
    [[nodiscard]] std::optional<Date> erasedAt();
    /// The kind of the document that holds the erase mark.
    static constexpr std::string_view erasedKind = "historyErased";

    /// Runs `body` as one transaction: every change it makes through this store is kept when it
    /// returns true and the commit succeeds, none otherwise. Other threads' statements wait until
    /// it ends. True when committed.
    bool transaction(const std::function<bool()>& body);

    /// Called with the text of every statement this store runs, on the thread that runs it, just
    /// before it runs (under the store's lock: it must not use the store). Nothing but in tests,
    /// which tell through it which statements ran and on which thread.
    using StatementObserver = std::function<void(std::string_view sql)>;
    void observeStatements(StatementObserver observer);

private:
    /// A parameter of a statement; `Blob` binds bytes (an empty one as a zero-length blob,
    /// never as NULL), a string_view binds text.
    struct Blob {
        std::string_view bytes;
    };
    /// `nullptr` binds SQL NULL.
    using Value = std::variant<std::nullptr_t, double, int64_t, std::string_view, Blob>;
    using RowReader = std::function<void(sqlite3_stmt*)>;

    /// Runs one statement under the lock, binding `values` from index 1 and calling `row` on
    /// every result row. True when it ran to its end; a statement that does not prepare binds
    /// and steps nothing, a failed step ends the loop. `waitForLock` false: a lock held elsewhere
    /// fails it at once.
    bool run(std::string_view sql, std::initializer_list<Value> values, const RowReader& row = {},
             bool waitForLock = true);
    /// `run`'s work, under the lock the caller holds.
    bool step(std::string_view sql, std::initializer_list<Value> values, const RowReader& row);
    /// Runs an SQL text of one or more statements under the lock; throws StoreError.
    void exec(const char* sql);
    /// Runs `insert` (id, start, JSON) for `report`, then writes its summary unless the insert
    /// changed no row; both or neither.
    bool storeReport(std::string_view insert, const DeletionReport& report);
    /// Writes `summary`, replacing the one kept under its id.
    bool storeSummary(const ReportSummary& summary);
    /// Why this connection cannot write, or nothing.
    [[nodiscard]] std::optional<std::string> findWriteRefusal();
    /// True when the last statement failed for want of space (a full disk or quota), which
    /// `diskFull_` then keeps.
    bool noteFullDisk();
    /// True when the reports' summaries have a table: a history an older version wrote that
    /// cannot be written has none.
    [[nodiscard]] bool summaryTable();
    /// True when a statement can read the file.
    [[nodiscard]] bool readable();
    /// After the schema failed on the file at `path`: true when what it holds can still be read,
    /// through this connection (a read-only file, a full disk) or through a read-only one that
    /// needs nothing beside the file (a folder that cannot be written, a full disk), then with
    /// `writeRefusal_` or `diskFull_` set.
    [[nodiscard]] bool keepForReading(const std::string& path);

    sqlite3* db_ = nullptr;
    int busyMilliseconds_ = busyTimeoutMilliseconds;
    std::optional<std::string> writeRefusal_; ///< set while it opens only
    std::atomic<bool> diskFull_{false};
    StatementObserver observer_; ///< under `lock_`
    std::recursive_mutex lock_;  ///< recursive so that a transaction's body can run statements
};

} // namespace pelx
