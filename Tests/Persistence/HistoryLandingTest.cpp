// Which change of one thing the history keeps when two sessions' changes land out of the order
// they were made in: stored at once, waiting in a journal for the next start, or stored after a
// journal landed. The later change stays, record by record for a report's put-backs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalEntries.h"
#include "Persistence/JournalRecovery.h"
#include "Persistence/RawDatabase.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::runSoFar;
using test::TempDir;

constexpr int64_t earlierSecond = 1'800'000'000;
const Date earlier{std::chrono::seconds(earlierSecond)};
const Date later = earlier + std::chrono::seconds(1);

/// Two sessions' changes, the earlier made first, landing in a history file: each session stores
/// its change at once or leaves it in its journal for the next start.
class TwoSessions {
public:
    TwoSessions() : history_(dir_ / "history.sqlite"), store_(history_) {}

    HistoryStore& store() { return store_; }

    /// Stored at once, as the model stores a write in a transaction of its own.
    void store(const HistoryWrite& write) {
        ASSERT_TRUE(store_.transaction([&] { return write.apply(store_); }));
    }
    /// Left in the session's journal by a session that quit when its clock read `quitSecond`.
    void leaveInJournal(const HistoryWrite& write, int64_t quitSecond) {
        std::string path;
        {
            HistoryJournal journal(history_);
            journal.write(write);
            path = journal.path();
        }
        test::setModified(path, quitSecond);
    }
    /// The next start lands the journals.
    void start() { ASSERT_TRUE(JournalRecovery::recover(store_, history_).problems.empty()); }

private:
    TempDir dir_;
    std::string history_;
    HistoryStore store_;
};

/// How the earlier change and the later one reach the history.
struct Order {
    const char* name;
    std::function<void(TwoSessions&, const HistoryWrite& earlier, const HistoryWrite& later)> land;
};

const std::vector<Order>& orders() {
    static const std::vector<Order> all{
        {"the earlier waits in a journal, the later is stored at once",
         [](TwoSessions& sessions, const HistoryWrite& first, const HistoryWrite& second) {
             sessions.leaveInJournal(first, earlierSecond + 10);
             sessions.store(second);
             sessions.start();
         }},
        {"both wait in journals, the earlier one's session quits last",
         [](TwoSessions& sessions, const HistoryWrite& first, const HistoryWrite& second) {
             sessions.leaveInJournal(first, earlierSecond + 20);
             sessions.leaveInJournal(second, earlierSecond + 10);
             sessions.start();
         }},
        {"both are stored at once, the earlier last (retried after a lock)",
         [](TwoSessions& sessions, const HistoryWrite& first, const HistoryWrite& second) {
             sessions.store(second);
             sessions.store(first);
         }},
        {"the later lands from a journal, then the earlier is stored",
         [](TwoSessions& sessions, const HistoryWrite& first, const HistoryWrite& second) {
             sessions.leaveInJournal(second, earlierSecond + 10);
             sessions.start();
             sessions.store(first);
         }},
    };
    return all;
}

HistoryWrite watch(bool watched, Date made) { return {HistoryWrite::Watch{"/x", watched}, made}; }
HistoryWrite edit(const char* kind, const char* json, Date made) {
    return {HistoryWrite::Document{kind, "mine", json}, made};
}
HistoryWrite remove(const char* kind, Date made) {
    return {HistoryWrite::DeleteDocument{kind, "mine"}, made};
}

std::vector<std::string> documents(HistoryStore& store, const char* kind) { return store.documentJson(kind); }

TEST(HistoryLandingTest, TheLaterChangeOfOneThingStaysWhateverLandsLast) {
    struct Case {
        const char* name;
        /// What the history held before either session changed it (stored without a time, as
        /// by an older version).
        std::function<void(HistoryStore&)> before;
        HistoryWrite first, second;
        std::function<bool(HistoryStore&)> keptSecond;
    };
    const auto watched = [](HistoryStore& store) {
        return store.watched() == std::vector<std::string>{"/x"};
    };
    const auto unwatched = [](HistoryStore& store) { return store.watched().empty(); };
    const auto savedV0 = [](HistoryStore& store) {
        ASSERT_TRUE(store.saveDocumentJson("0", "workflow", "mine"));
    };
    const Case cases[] = {
        {"watch, then unwatch", [](HistoryStore&) {}, watch(true, earlier), watch(false, later), unwatched},
        {"unwatch, then watch", [](HistoryStore& store) { ASSERT_TRUE(store.watch("/x")); },
         watch(false, earlier), watch(true, later), watched},
        {"a saved action edited, then deleted", savedV0, edit("workflow", "1", earlier),
         remove("workflow", later), [](HistoryStore& store) { return documents(store, "workflow").empty(); }},
        {"a saved action deleted, then edited", savedV0, remove("workflow", earlier),
         edit("workflow", "2", later),
         [](HistoryStore& store) { return documents(store, "workflow") == std::vector<std::string>{"2"}; }},
        {"a saved action edited in both", savedV0, edit("workflow", "1", earlier),
         edit("workflow", "2", later),
         [](HistoryStore& store) { return documents(store, "workflow") == std::vector<std::string>{"2"}; }},
        {"a setting set in both", [](HistoryStore&) {}, edit("setting", "\"dark\"", earlier),
         edit("setting", "\"light\"", later),
         [](HistoryStore& store) {
             return documents(store, "setting") == std::vector<std::string>{"\"light\""};
         }},
    };
    for (const Order& order : orders())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + "; " + order.name);
            TwoSessions sessions;
            c.before(sessions.store());
            order.land(sessions, c.first, c.second);
            EXPECT_TRUE(c.keptSecond(sessions.store()));
        }
}

// Of two sessions' put-backs of one report, each record keeps its later state, whichever copy
// lands last; a record neither changed keeps the stored one.
TEST(HistoryLandingTest, PutBacksOfOneReportLandRecordByRecord) {
    const DeletionReport run = runSoFar(DeletionReport::newId(), 3);
    const auto putBack = [&](size_t record, Date made) {
        DeletionReport copy = run;
        copy.records[record].restored = true;
        return HistoryWrite{HistoryWrite::Report{copy, false, {copy.records[record].path}}, made};
    };
    for (const Order& order : orders()) {
        SCOPED_TRACE(order.name);
        TwoSessions sessions;
        sessions.store({HistoryWrite::Report{run}, earlier - std::chrono::hours(1)});
        order.land(sessions, putBack(0, earlier), putBack(1, later));
        const std::optional<DeletionReport> stored = sessions.store().report(run.id);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->records.size(), size_t{3});
        EXPECT_TRUE(stored->records[0].restored);
        EXPECT_TRUE(stored->records[1].restored);
        EXPECT_FALSE(stored->records[2].restored);
    }
}

// A whole copy of a report (a run's) landing after a put-back made later keeps that put-back,
// and takes the place of everything else.
TEST(HistoryLandingTest, AnOlderWholeCopyKeepsTheLaterPutBacks) {
    TwoSessions sessions;
    DeletionReport run = runSoFar(DeletionReport::newId(), 2);
    sessions.store({HistoryWrite::Report{run}, earlier});
    DeletionReport putBack = run;
    putBack.records[0].restored = true;
    sessions.store({HistoryWrite::Report{putBack, false, {run.records[0].path}}, later});
    run.records[1].detail = "retold";
    sessions.store({HistoryWrite::Report{run}, later - std::chrono::milliseconds(1)});
    const std::optional<DeletionReport> stored = sessions.store().report(run.id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->records[0].restored);
    EXPECT_EQ(stored->records[1].detail, "retold");
}

// A put-back of a report an erase took brings nothing of it back; one of a report made after the
// erase, whose whole copy still waits in a journal that lands later, lands, and so does that copy
// after it, keeping the put-back.
TEST(HistoryLandingTest, APutBackLandsNothingOfAReportMadeBeforeTheErase) {
    struct Case {
        const char* name;
        Date reportMade;
        bool stored;
    };
    const Date erase = earlier + std::chrono::minutes(1);
    const Case cases[] = {
        {"made before the erase", earlier, false},
        {"read from the history (no time of its own)", Date(), false},
        {"made after the erase, its copy waiting in a journal", erase + std::chrono::minutes(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoSessions sessions;
        DeletionReport run = runSoFar(DeletionReport::newId(), 3);
        if (c.reportMade < erase) sessions.store({HistoryWrite::Report{run}, c.reportMade});
        ASSERT_TRUE(sessions.store().eraseAll(erase));
        if (c.stored) sessions.leaveInJournal({HistoryWrite::Report{run}, c.reportMade}, earlierSecond + 200);
        DeletionReport putBack = run;
        putBack.records[0].restored = true;
        sessions.store({HistoryWrite::Report{putBack, false, {run.records[0].path}, c.reportMade},
                        erase + std::chrono::minutes(2)});
        sessions.start();
        const std::optional<DeletionReport> stored = sessions.store().report(run.id);
        ASSERT_EQ(stored.has_value(), c.stored);
        if (!stored) continue;
        ASSERT_EQ(stored->records.size(), size_t{3});
        EXPECT_TRUE(stored->records[0].restored);
        EXPECT_FALSE(stored->records[1].restored);
    }
}

// A copy says which records it changes in its journal line, paths that are not UTF-8 included;
// a line of an older version, without them, is a whole copy.
TEST(HistoryLandingTest, TheRecordsACopyChangesReadBackFromItsLine) {
    const DeletionReport run = runSoFar(DeletionReport::newId(), 1);
    const HistoryWrite putBack{HistoryWrite::Report{run, false, {"/home/u/caf\xE9", "/b"}}, later};
    const std::optional<HistoryWrite> read = HistoryWrite::fromJson(putBack.json());
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<HistoryWrite::Report>(read->change).changed,
              (std::vector<std::string>{"/home/u/caf\xE9", "/b"}));
    // Without a report time of its own, the put-back's report counts as made with it.
    EXPECT_EQ(std::get<HistoryWrite::Report>(read->change).reportMade, std::optional(later));
    // An older version's put-back line has none: its report counts as made before any erase.
    nlohmann::json older = nlohmann::json::parse(putBack.json());
    older["report"].erase("reportMade");
    const std::optional<HistoryWrite> old = HistoryWrite::fromJson(older.dump());
    ASSERT_TRUE(old);
    EXPECT_EQ(std::get<HistoryWrite::Report>(old->change).reportMade, std::optional(Date()));
    const std::optional<HistoryWrite> whole =
        HistoryWrite::fromJson(HistoryWrite{HistoryWrite::Report{run}}.json());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(std::get<HistoryWrite::Report>(whole->change).changed.empty());
}

// A history an older version made has no change times: it gets their table at open, stays
// writable, and what it holds counts as changed before anything that lands.
TEST(HistoryLandingTest, AnOlderHistoryOpensAndEveryChangeLandsOverIt) {
    const TempDir dir;
    const std::string path = dir / "history.sqlite";
    {
        test::RawDatabase raw(path);
        raw.exec("CREATE TABLE watched(path TEXT PRIMARY KEY);"
                 "CREATE TABLE operations(id TEXT PRIMARY KEY, ts REAL NOT NULL, json BLOB NOT NULL);"
                 "CREATE TABLE documents(kind TEXT NOT NULL, id TEXT NOT NULL, json BLOB NOT NULL, "
                 "PRIMARY KEY(kind, id));"
                 "INSERT INTO watched VALUES('/x');"
                 "INSERT INTO documents VALUES('workflow', 'mine', '0');");
    }
    HistoryStore store(path);
    EXPECT_EQ(store.writeRefusal(), std::nullopt);
    // Made when the time was not kept (a journal line of an older version): still newer.
    EXPECT_TRUE(watch(false, Date()).apply(store));
    EXPECT_TRUE(edit("workflow", "1", Date()).apply(store));
    EXPECT_TRUE(store.watched().empty());
    EXPECT_EQ(store.documentJson("workflow"), std::vector<std::string>{"1"});
}

// The erase mark never wraps past the clock's end to its start: erased at the latest time a
// date holds (or after a mark there), it stays there and nothing made before it lands.
TEST(HistoryLandingTest, AnEraseMarkAtTheClocksEndStaysThere) {
    struct Case {
        const char* name;
        std::function<bool(HistoryStore&)> erase;
    };
    const Case cases[] = {
        {"erased at the latest time", [](HistoryStore& store) { return store.eraseAll(Date::max()); }},
        {"erased after a mark at the latest time",
         [](HistoryStore& store) {
             return store.saveDocumentJson(std::to_string(Date::max().time_since_epoch().count()),
                                           HistoryStore::erasedKind, "") &&
                    store.eraseAll(earlier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryStore store(std::nullopt);
        ASSERT_TRUE(c.erase(store));
        EXPECT_EQ(store.erasedAt(), std::optional<Date>(Date::max()));
        EXPECT_TRUE(store.transaction([&] { return watch(true, later).apply(store); }));
        EXPECT_TRUE(store.watched().empty());
        // What is made after it is stamped at the mark and lands.
        ChangeClock clock;
        clock.observe(store.newestStamp());
        EXPECT_TRUE(watch(true, clock.stamp()).apply(store));
        EXPECT_EQ(store.watched(), std::vector<std::string>{"/x"});
    }
}

} // namespace
} // namespace pelx
