// The reports' summaries (part of HistoryStore).
#include <sqlite3.h>

#include "Persistence/HistoryInserts.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/StatementColumns.h"
#include "Persistence/UnixTime.h"

namespace pelx {

namespace {

/// An optional size as the summary keeps it: NULL when unknown.
std::optional<int64_t> optionalInteger(sqlite3_stmt* statement, int column) {
    // SQLite reads NULL as 0 when asked for an integer, so without this test an unknown free space
    // would look like a full disk.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return StatementColumns::integer(statement, column);
}

/// The summary of a row of `summaryColumns`; nothing when a date or the mode does not read (a
/// row edited by hand).
std::optional<ReportSummary> summaryOf(sqlite3_stmt* statement) {
    // Column numbers here and below are positions in the SELECT list of summaryRows; a column
    // added there shifts all that follow it.
    const std::optional<Date> started = UnixTime::date(StatementColumns::real(statement, 1));
    const std::optional<Date> finished = UnixTime::date(StatementColumns::real(statement, 2));
    const std::optional<DeletionMode> mode = deletionModeFromRawValue(StatementColumns::text(statement, 3));
    if (!started || !finished || !mode) return std::nullopt;
    ReportSummary summary{StatementColumns::text(statement, 0),
                          *started,
                          *finished,
                          *mode,
                          StatementColumns::integer(statement, 4) != 0,
                          optionalInteger(statement, 5),
                          optionalInteger(statement, 6)};
    // Each status takes two neighbouring columns from 7 on, its count and then its size. Status 0
    // (moved) reads 7 and 8, and status 4 (manual) reads 15 and 16, the last of the 17 columns.
    for (size_t status = 0; status < summary.counts.size(); ++status) {
        summary.counts[status] = StatementColumns::integer(statement, 7 + 2 * static_cast<int>(status));
        summary.allocatedSizes[status] =
            StatementColumns::integer(statement, 8 + 2 * static_cast<int>(status));
    }
    return summary;
}

// The reports of an older version have no summary; one whose report an older version erased
// is left out.
constexpr std::string_view summaryRows =
    "SELECT id, ts, finished, mode, cancelled, free_before, free_after, moved, moved_bytes, deleted, "
    "deleted_bytes, skipped, skipped_bytes, failed, failed_bytes, manual, manual_bytes FROM report_summaries "
    "WHERE EXISTS(SELECT 1 FROM operations WHERE operations.id=report_summaries.id) ORDER BY ts DESC LIMIT ?";

} // namespace

// Writes one row whose values stand in the same order as the columns of summaryRows. It opens no
// transaction itself: storeReport calls it inside a savepoint and fillSummaries inside a
// transaction, so the summary is kept or dropped together with their other steps.
bool HistoryStore::storeSummary(const ReportSummary& summary) {
    const auto optional = [](const std::optional<int64_t>& value) -> Value {
        // An unknown size is stored as NULL, which optionalInteger turns back into an empty value.
        if (value) return *value;
        return nullptr;
    };
    const auto& n = summary.counts;
    const auto& bytes = summary.allocatedSizes;
    return run(HistoryInserts::reportSummary,
               {std::string_view(summary.id), UnixTime::seconds(summary.started),
                UnixTime::seconds(summary.finished), rawValue(summary.mode), int64_t{summary.cancelled},
                optional(summary.freeBefore), optional(summary.freeAfter), n[0], bytes[0], n[1], bytes[1],
                n[2], bytes[2], n[3], bytes[3], n[4], bytes[4]});
}

// Newest first. The limit applies in the query, before rows are decoded, so a row that does not
// read shortens the list and no older one takes its place.
std::vector<ReportSummary> HistoryStore::summaries(int64_t limit) {
    std::vector<ReportSummary> listed;
    run(summaryRows, {limit}, [&](sqlite3_stmt* statement) {
        if (std::optional<ReportSummary> summary = summaryOf(statement))
            listed.push_back(std::move(*summary));
    });
    return listed;
}

// A query that names a table the database lacks fails as a whole, so summariesMissing and
// fillSummaries ask here first and choose their SQL by the answer.
bool HistoryStore::summaryTable() {
    bool found = false;
    run("SELECT 1 FROM sqlite_master WHERE type='table' AND name='report_summaries'", {},
        [&](sqlite3_stmt*) { found = true; });
    return found;
}

bool HistoryStore::summariesMissing() {
    bool missing = false;
    // Without the table no report can have a summary, so a single stored report is enough to
    // answer yes.
    run(summaryTable()
            ? "SELECT EXISTS(SELECT 1 FROM operations WHERE id NOT IN (SELECT id FROM report_summaries))"
            : "SELECT EXISTS(SELECT 1 FROM operations)",
        {}, [&](sqlite3_stmt* statement) { missing = StatementColumns::integer(statement, 0) != 0; });
    return missing;
}

// Writes the summaries that stored reports lack, newest report first, and returns those it could
// not write, at most limit of them, so that the caller can still list them. An empty result also
// comes back when the ids cannot be read.
std::vector<ReportSummary> HistoryStore::fillSummaries(int64_t limit) {
    std::vector<ReportSummary> unwritten;
    std::vector<std::string> ids;
    if (!run(summaryTable() ? "SELECT id FROM operations WHERE id NOT IN (SELECT id FROM report_summaries) "
                              "ORDER BY ts DESC"
                            : "SELECT id FROM operations ORDER BY ts DESC",
             {}, [&](sqlite3_stmt* statement) { ids.push_back(StatementColumns::text(statement, 0)); }))
        return unwritten;
    // Just the ids are collected up front. Each report is then read, decoded and written on its
    // own, so one report's JSON is held at a time and no transaction spans the whole loop.
    for (const std::string& id : ids) {
        // Older reports than those kept would not be listed.
        const bool refused = writeRefusal().has_value();
        // While writes are refused, nothing is gained beyond the list to return: with a limit of
        // 200 and 10,000 reports, the loop ends once the 200 newest that decode are in hand. When
        // writes are allowed it goes on through all the ids.
        if (refused && std::ssize(unwritten) >= limit) break;
        // If the report was erased since the ids were read, these keep their values, and the empty
        // JSON does not decode, so the report is passed over below.
        int64_t row = 0;
        std::string json;
        run("SELECT rowid, json FROM operations WHERE id=?", {std::string_view(id)},
            [&](sqlite3_stmt* statement) {
                row = StatementColumns::integer(statement, 0);
                json = StatementColumns::blob(statement, 1);
            });
        const std::optional<DeletionReport> report = DeletionReport::fromJson(json);
        if (!report) continue;
        ReportSummary summary = ReportSummary::of(*report);
        // The row's own id is used because summaryRows and the search for missing summaries match
        // the two tables by it.
        summary.id = id;
        // A copy stored meanwhile came with its summary (a replaced row has a new rowid), and an
        // erased one must not leave one behind.
        const bool written = !refused && transaction([&] {
            // Stays false when the row is gone or was replaced. The transaction then succeeds
            // without storing anything, so the outdated summary is not returned as unwritten
            // either.
            bool same = false;
            return run("SELECT 1 FROM operations WHERE id=? AND rowid=?", {std::string_view(id), row},
                       [&](sqlite3_stmt*) { same = true; }) &&
                   (!same || storeSummary(summary));
        });
        if (!written && std::ssize(unwritten) < limit) unwritten.push_back(std::move(summary));
    }
    return unwritten;
}

} // namespace pelx
