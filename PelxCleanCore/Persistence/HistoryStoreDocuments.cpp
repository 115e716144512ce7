// Deletion reports, documents and erasing (part of HistoryStore).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <sqlite3.h>

#include "Persistence/HistoryInserts.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/StatementColumns.h"
#include "Persistence/UnixTime.h"

namespace pelx {

namespace {

// Reading gives ids in upper case; keying the row the same way lets a re-save replace it.
std::string keyOf(std::string_view id) {
    std::string key(id);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

bool HistoryStore::save(const DeletionReport& report) {
    return storeReport(HistoryInserts::operation, report);
}

bool HistoryStore::saveIfAbsent(const DeletionReport& report) {
    return storeReport("INSERT OR IGNORE INTO operations(id, ts, json) VALUES(?,?,?)", report);
}

bool HistoryStore::storeReport(std::string_view insert, const DeletionReport& report) {
    const std::string json = report.json();
    const std::string id = keyOf(report.id);
    ReportSummary summary = ReportSummary::of(report);
    summary.id = id;
    // A savepoint, not a transaction: the saver's writes run in one of their own.
    const std::lock_guard guard(lock_);
    if (!run("SAVEPOINT report", {})) return false;
    const bool stored = run(insert, {std::string_view(id), UnixTime::seconds(report.started), Blob{json}}) &&
                        (sqlite3_changes(db_) == 0 || storeSummary(summary));
    if (stored && run("RELEASE report", {})) return true;
    run("ROLLBACK TO report", {});
    run("RELEASE report", {});
    return false;
}

std::vector<DeletionReport> HistoryStore::operations(int64_t limit) {
    std::vector<std::string> rows;
    // The newest rows are chosen by start time alone, so ordering does not drag every report's
    // JSON through the sorter (the table has no index on ts): with 10,000 stored reports that
    // made the newest 200 take 0.9 s instead of what decoding them costs.
    run("SELECT json FROM operations JOIN (SELECT rowid AS newest, ts AS started FROM operations ORDER BY ts "
        "DESC "
        "LIMIT ?) ON operations.rowid=newest ORDER BY started DESC",
        {limit}, [&](sqlite3_stmt* statement) { rows.push_back(StatementColumns::blob(statement, 0)); });
    // Decoding happens outside the lock, so a long list does not hold up other callers.
    std::vector<DeletionReport> reports;
    for (const std::string& json : rows)
        if (std::optional<DeletionReport> report = DeletionReport::fromJson(json))
            reports.push_back(std::move(*report));
    return reports;
}

std::optional<DeletionReport> HistoryStore::report(std::string_view id) {
    const std::string key = keyOf(id);
    std::optional<std::string> json;
    run("SELECT json FROM operations WHERE id=?", {std::string_view(key)},
        [&](sqlite3_stmt* statement) { json = StatementColumns::blob(statement, 0); });
    return json ? DeletionReport::fromJson(*json) : std::nullopt;
}

bool HistoryStore::saveDocumentJson(std::string_view json, std::string_view kind, std::string_view id) {
    return run(HistoryInserts::document, {kind, id, Blob{json}});
}

std::vector<std::string> HistoryStore::documentJson(std::string_view kind) {
    std::vector<std::string> rows;
    run("SELECT json FROM documents WHERE kind=? ORDER BY id", {kind}, [&](sqlite3_stmt* statement) {
        // An empty or NULL blob never decodes.
        if (std::string json = StatementColumns::blob(statement, 0); !json.empty())
            rows.push_back(std::move(json));
    });
    return rows;
}

bool HistoryStore::deleteDocument(std::string_view kind, std::string_view id) {
    return run("DELETE FROM documents WHERE kind=? AND id=?", {kind, id});
}

bool HistoryStore::eraseAll(Date at) {
    return transaction([&] {
        // Later than every change the history holds and the last erase, also when the clock was
        // set back since they were made; at the clock's end it stays there (one tick more would
        // wrap to its start and let every change made before it land).
        const Date latest = std::max(at, newestStamp().value_or(at));
        const Date mark = latest == Date::max() ? latest : latest + Date::duration(1);
        const std::string ticks = std::to_string(mark.time_since_epoch().count());
        return run("DELETE FROM volume_samples", {}) && run("DELETE FROM folder_samples", {}) &&
               run("DELETE FROM operations", {}) && run("DELETE FROM report_summaries", {}) &&
               run("DELETE FROM changes WHERE subject IN ('report','record')", {}) &&
               saveDocumentJson(ticks, erasedKind, "");
    });
}

std::optional<Date> HistoryStore::erasedAt() {
    const std::vector<std::string> marks = documentJson(erasedKind);
    if (marks.empty()) return std::nullopt;
    Date::rep ticks = 0;
    const std::string& mark = marks.front();
    const auto [end, error] = std::from_chars(mark.data(), mark.data() + mark.size(), ticks);
    // A mark that does not read (edited by hand) is none: taken for a later time, it could
    // refuse every write to come.
    if (error != std::errc() || end != mark.data() + mark.size()) return std::nullopt;
    return Date(Date::duration(ticks));
}

bool HistoryStore::transaction(const std::function<bool()>& body) {
    const std::lock_guard guard(lock_);
    if (!run("BEGIN IMMEDIATE", {})) return false;
    if (body() && run("COMMIT", {})) return true;
    run("ROLLBACK", {});
    return false;
}

} // namespace pelx
