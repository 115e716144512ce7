// When each watched folder, document, report and record last changed (part of HistoryStore).
#include <algorithm>
#include <sqlite3.h>

#include "Persistence/HistoryInserts.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/StatementColumns.h"
#include "Persistence/UnixTime.h"

namespace pelx {

namespace {

// The subject as the file keeps it: a word, so that the rows read plainly.
std::string_view nameOf(HistoryStore::Subject subject) {
    // The value of the enumerator is the index, so the words must stand in the order of Subject.
    // eraseAll names 'report' and 'record' in its own SQL, so a word changed here has to change
    // there too.
    constexpr std::string_view names[] = {"watched", "document", "report", "record"};
    return names[static_cast<size_t>(subject)];
}

} // namespace

// Empty when no row matches; HistoryWrite then sees no later change to yield to and writes.
std::optional<Date> HistoryStore::changedAt(const Change& change) {
    std::optional<Date> made;
    run("SELECT made FROM changes WHERE subject=? AND kind=? AND id=?",
        {nameOf(change.subject), change.kind, change.id}, [&](sqlite3_stmt* statement) {
            made = UnixTime::fromTicks(StatementColumns::integer(statement, 0));
        });
    return made;
}

std::map<std::string, Date> HistoryStore::changesOf(Subject subject, std::string_view kind) {
    std::map<std::string, Date> made;
    run("SELECT id, made FROM changes WHERE subject=? AND kind=?", {nameOf(subject), kind},
        [&](sqlite3_stmt* statement) {
            made.emplace(StatementColumns::text(statement, 0),
                         UnixTime::fromTicks(StatementColumns::integer(statement, 1)));
        });
    return made;
}

// The time goes in as whole ticks and comes back through fromTicks, so comparing it with a
// change's own time involves no rounding, unlike the samples' seconds.
bool HistoryStore::noteChange(const Change& change, Date made) {
    return run(HistoryInserts::change,
               {nameOf(change.subject), change.kind, change.id, UnixTime::ticks(made)});
}

std::optional<Date> HistoryStore::newestStamp() {
    std::optional<Date> newest;
    run("SELECT max(made) FROM changes", {}, [&](sqlite3_stmt* statement) {
        // max over no rows still yields one row, holding NULL; read as an integer it would be 0
        // and pass for a change made in 1970.
        if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
            newest = UnixTime::fromTicks(StatementColumns::integer(statement, 0));
    });
    // The erase mark counts as a stamp because eraseAll removes the report and record rows, which
    // may have held the latest times. With changes up to tick 5 and a mark of 9 the answer is 9;
    // with no changes it is the mark itself.
    if (const std::optional<Date> erased = erasedAt()) newest = std::max(newest.value_or(*erased), *erased);
    return newest;
}

// Only the noted times go; the documents or folders they speak of stay as they are.
bool HistoryStore::forgetChanges(Subject subject, std::string_view kind) {
    return run("DELETE FROM changes WHERE subject=? AND kind=?", {nameOf(subject), kind});
}

} // namespace pelx
