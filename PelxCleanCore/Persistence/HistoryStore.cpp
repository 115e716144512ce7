// Opening, closing and the statement runner of the history store; the record operations are
// in HistoryStoreSamples.cpp and HistoryStoreDocuments.cpp.
#include "Persistence/HistoryStore.h"

#include <cerrno>
#include <filesystem>
#include <sqlite3.h>
#include <type_traits>

#include "Persistence/HistoryInserts.h"
#include "Persistence/StoreError.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

// Run in full at every open: a new file gets every table, an existing one keeps its tables and
// rows and gets the tables added since it was made. There is no schema version: no table has
// changed, and what a file of an older version lacks means the oldest (a change without a time)
// or is made from what it holds (the reports' summaries).
constexpr const char* schema =
    "PRAGMA journal_mode=WAL;\n"
    "CREATE TABLE IF NOT EXISTS volume_samples(ts REAL NOT NULL, volume TEXT NOT NULL, name TEXT NOT "
    "NULL, total INTEGER NOT NULL, available INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS volume_samples_i ON volume_samples(volume, ts);\n"
    "CREATE TABLE IF NOT EXISTS folder_samples(ts REAL NOT NULL, path TEXT NOT NULL, logical INTEGER "
    "NOT NULL, allocated INTEGER NOT NULL, files INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS folder_samples_i ON folder_samples(path, ts);\n"
    "CREATE TABLE IF NOT EXISTS watched(path TEXT PRIMARY KEY);\n"
    "CREATE TABLE IF NOT EXISTS operations(id TEXT PRIMARY KEY, ts REAL NOT NULL, json BLOB NOT NULL);\n"
    // A summary of each report, written with it, so listing the runs reads no records. A file of
    // an older version gets the table empty, filled from its reports (`fillSummaries`).
    "CREATE TABLE IF NOT EXISTS report_summaries(id TEXT PRIMARY KEY, ts REAL NOT NULL, finished REAL NOT "
    "NULL, mode TEXT NOT NULL, cancelled INTEGER NOT NULL, free_before INTEGER, free_after INTEGER, moved "
    "INTEGER NOT NULL, moved_bytes INTEGER NOT NULL, deleted INTEGER NOT NULL, deleted_bytes INTEGER NOT "
    "NULL, skipped INTEGER NOT NULL, skipped_bytes INTEGER NOT NULL, failed INTEGER NOT NULL, failed_bytes "
    "INTEGER NOT NULL, manual INTEGER NOT NULL, manual_bytes INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS report_summaries_ts ON report_summaries(ts);\n"
    "CREATE TABLE IF NOT EXISTS documents(kind TEXT NOT NULL, id TEXT NOT NULL, json BLOB NOT NULL, "
    "PRIMARY KEY(kind, id));\n"
    "CREATE TABLE IF NOT EXISTS changes(subject TEXT NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL, made "
    "INTEGER NOT NULL, PRIMARY KEY(subject, kind, id));\n"
    "CREATE INDEX IF NOT EXISTS changes_made ON changes(made);";

constexpr int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
constexpr int readOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;

/// The URI that opens the file at `path` read-only and unchanging, which needs no file beside it.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        // The characters a URI path gives a meaning of their own.
        if (c == '%' || c == '?' || c == '#') {
            constexpr char hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += {'%', hex[byte >> 4], hex[byte & 0xf]};
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// A null data pointer would bind SQL NULL, which the NOT NULL columns refuse: empty values
// point here instead.
constexpr char emptyBytes[] = "";

} // namespace

HistoryStore::HistoryStore(const std::optional<std::string>& path, int busyMilliseconds)
    : busyMilliseconds_(busyMilliseconds) {
    if (path) {
        const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
    }
    const int opened = sqlite3_open_v2(path ? path->c_str() : ":memory:", &db_, openFlags, nullptr);
    if (opened != SQLITE_OK) {
        // Without a handle (out of memory) the library has no message of its own.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        sqlite3_close_v2(db_);
        throw StoreError(message);
    }
    sqlite3_busy_timeout(db_, busyMilliseconds);
    try {
        exec(schema);
        // With write-ahead logging, NORMAL syncs at checkpoints instead of at every commit: a
        // power cut may lose the newest samples but never damages the file, and a sample is
        // recorded in well under a millisecond instead of a disk flush (3.6 ms measured here).
        exec("PRAGMA synchronous=NORMAL;");
    } catch (...) {
        // A file that cannot take the schema may still show what it holds.
        if (!path || !keepForReading(*path)) {
            sqlite3_close_v2(db_);
            throw;
        }
    }
    // A full disk may leave the tables of an older version as they were: it is not another
    // version that refuses.
    if (!writeRefusal_ && !diskFull_) writeRefusal_ = findWriteRefusal();
}

bool HistoryStore::readable() { return run("SELECT count(*) FROM sqlite_master", {}); }

bool HistoryStore::keepForReading(const std::string& path) {
    const int failure = sqlite3_extended_errcode(db_);
    // The schema's failure told `exec` whether the disk is full.
    const bool full = diskFull_;
    if ((sqlite3_db_readonly(db_, "main") == 1 || full) && readable()) return true;
    // Write-ahead logging keeps two files beside the database, which a folder that cannot be
    // written refuses, and a full disk cannot grow, and without them even reading fails. The
    // file is then read as it stands, without locks; this program never changes a file in a
    // folder it cannot write, nor on a disk with no room.
    if (!full && failure != SQLITE_READONLY_DIRECTORY && (failure & 0xff) != SQLITE_CANTOPEN) return false;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (sqlite3_open_v2(immutableUri(path).c_str(), &db_, readOnlyFlags, nullptr) != SQLITE_OK || !readable())
        return false;
    if (!full) writeRefusal_ = L("The history's folder is read-only.");
    return true;
}

std::optional<std::string> HistoryStore::writeRefusal() const {
    if (writeRefusal_) return writeRefusal_;
    if (diskFull_) return L("The disk that holds the history is full.");
    return std::nullopt;
}

bool HistoryStore::noteFullDisk() {
    // The errno of the last input or output failure may be older than this statement's failure:
    // it counts only for a failure of input or output.
    const int failure = sqlite3_errcode(db_);
    const int error = sqlite3_system_errno(db_);
    if (failure != SQLITE_FULL &&
        !((failure == SQLITE_IOERR || failure == SQLITE_CANTOPEN) && (error == ENOSPC || error == EDQUOT)))
        return false;
    diskFull_ = true;
    return true;
}

std::optional<std::string> HistoryStore::findWriteRefusal() {
    if (sqlite3_db_readonly(db_, "main") == 1) return L("The history file is read-only.");
    // Every insert names its columns; one that does not prepare meets a table another version
    // made without them.
    for (const std::string_view sql : HistoryInserts::all) {
        sqlite3_stmt* statement = nullptr;
        const int prepared =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        sqlite3_finalize(statement);
        if (prepared != SQLITE_OK)
            return L("The history file was made by another version and cannot take new records.");
    }
    return std::nullopt;
}

HistoryStore::~HistoryStore() { sqlite3_close_v2(db_); }

std::string HistoryStore::defaultPath() {
    // The freedesktop.org place of application data, where other desktops keep their
    // per-user application-support folder.
    return defaultPathIn(platform::dataHome());
}

std::string HistoryStore::defaultPathIn(const std::string& dataHome) {
    return dataHome + "/Pelx Clean/history.sqlite";
}

bool HistoryStore::run(std::string_view sql, std::initializer_list<Value> values, const RowReader& row,
                       bool waitForLock) {
    const std::lock_guard guard(lock_);
    if (!waitForLock) sqlite3_busy_timeout(db_, 0);
    const bool ran = step(sql, values, row);
    if (!waitForLock) sqlite3_busy_timeout(db_, busyMilliseconds_);
    return ran;
}

bool HistoryStore::step(std::string_view sql, std::initializer_list<Value> values, const RowReader& row) {
    if (observer_) observer_(sql);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        noteFullDisk();
        return false;
    }
    // The values outlive the statement, finalized below, so their bytes are bound in place: a
    // report's JSON may run to hundreds of megabytes.
    int index = 1;
    for (const Value& value : values) {
        std::visit(
            [&](const auto& plain) {
                using Plain = std::decay_t<decltype(plain)>;
                if constexpr (std::is_same_v<Plain, std::nullptr_t>)
                    sqlite3_bind_null(statement, index);
                else if constexpr (std::is_same_v<Plain, double>)
                    sqlite3_bind_double(statement, index, plain);
                else if constexpr (std::is_same_v<Plain, int64_t>)
                    sqlite3_bind_int64(statement, index, plain);
                else if constexpr (std::is_same_v<Plain, std::string_view>)
                    sqlite3_bind_text64(statement, index, plain.empty() ? emptyBytes : plain.data(),
                                        plain.size(), SQLITE_STATIC, SQLITE_UTF8);
                else
                    sqlite3_bind_blob64(statement, index,
                                        plain.bytes.empty() ? emptyBytes : plain.bytes.data(),
                                        plain.bytes.size(), SQLITE_STATIC);
            },
            value);
        ++index;
    }
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW)
        if (row) row(statement);
    sqlite3_finalize(statement);
    if (stepped == SQLITE_DONE) return true;
    noteFullDisk();
    return false;
}

void HistoryStore::observeStatements(StatementObserver observer) {
    const std::lock_guard guard(lock_);
    observer_ = std::move(observer);
}

void HistoryStore::exec(const char* sql) {
    const std::lock_guard guard(lock_);
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        noteFullDisk();
        const std::string message = error ? error : "sqlite";
        sqlite3_free(error);
        throw StoreError(message);
    }
}

} // namespace pelx
