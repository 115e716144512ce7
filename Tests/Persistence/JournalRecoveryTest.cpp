// How the next start lands the journals of ended sessions: once, oldest first, leaving a live
// instance's journal, anything that is not a file and everything made before an erase alone.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalEntries.h"
#include "Persistence/JournalRecovery.h"
#include "Persistence/RawDatabase.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::folderSample;
using test::journalsIn;
using test::RawDatabase;
using test::runSoFar;
using test::TempDir;

TEST(JournalRecoveryTest, LandsAnEndedSessionOnceAndLeavesALiveOneAlone) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    const std::string run = DeletionReport::newId();
    auto ended = std::make_unique<HistoryJournal>(history);
    ended->recordCleanup(runSoFar(run, 1));
    ended->recordCleanup(runSoFar(run, 2));
    ended->write(folderSample("/w"));
    ended->write({HistoryWrite::Watch{"/w", true}});
    HistoryJournal live(history);
    live.write(folderSample("/live"));

    // Held by its (still running) session: another instance takes neither.
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 0);
    EXPECT_TRUE(store.operations(10).empty());

    ended.reset(); // its session ends without its normal end
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    const std::vector<DeletionReport> reports = store.operations(10);
    ASSERT_EQ(reports.size(), size_t{1});
    EXPECT_EQ(reports[0].id, run);
    EXPECT_EQ(reports[0].records.size(), size_t{2});
    EXPECT_EQ(store.watched(), std::vector<std::string>{"/w"});
    EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    EXPECT_EQ(journalsIn(dir.path()), std::vector<std::string>{live.path()});
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 0);
    EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    EXPECT_TRUE(store.folderSamples("/live").empty());
}

// A report already stored (as at a normal end, or after a put-back) is never replaced by the
// journal's copy, and a journal whose landing is already noted is not landed again.
TEST(JournalRecoveryTest, NeverLandsTwice) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    const std::string run = DeletionReport::newId();
    DeletionReport stored = runSoFar(run, 3);
    stored.records[0].restored = true;
    ASSERT_TRUE(store.save(stored));
    std::string path;
    {
        HistoryJournal journal(history);
        journal.recordCleanup(runSoFar(run, 1));
        journal.write(folderSample("/w"));
        path = journal.path();
    }
    const std::string name = std::filesystem::path(path).filename();
    ASSERT_TRUE(store.saveDocumentJson("\"" + name + "\"", "landedJournal", name));
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 1);
    EXPECT_TRUE(store.folderSamples("/w").empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(store.documentJson("landedJournal").empty());

    {
        HistoryJournal journal(history);
        journal.recordCleanup(runSoFar(run, 1));
    }
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 1);
    EXPECT_EQ(store.operations(10), std::vector<DeletionReport>{stored});
}

// A history another process holds keeps the journal for the next start and says so; a damaged
// journal lands what it can and says how many lines it could not read.
TEST(JournalRecoveryTest, SaysWhatCouldNotLand) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history, 0);
    std::string path;
    {
        HistoryJournal journal(history);
        journal.write(folderSample("/w"));
        path = journal.path();
    }
    {
        RawDatabase other(history);
        other.exec("BEGIN IMMEDIATE");
        const JournalRecovery::Outcome held = JournalRecovery::recover(store, history);
        EXPECT_EQ(held.journals, 0);
        EXPECT_EQ(held.problems.size(), size_t{1});
        EXPECT_TRUE(std::filesystem::exists(path));
        other.exec("ROLLBACK");
    }
    std::ofstream(path, std::ios::app) << "{\"watch\":{\"pa";
    const JournalRecovery::Outcome damaged = JournalRecovery::recover(store, history);
    EXPECT_EQ(damaged.journals, 1);
    ASSERT_EQ(damaged.problems.size(), size_t{1});
    EXPECT_NE(damaged.problems[0].find(path), std::string::npos);
    EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Something named like a journal that is not a regular file is left where it is, with a message,
// and never holds up the start: a FIFO is not even opened for reading, which waits for a writer.
TEST(JournalRecoveryTest, WhatIsNotAFileIsLeftAloneWithAMessage) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    const std::string target = dir.writeFile("elsewhere.journal", folderSample("/w").json() + "\n");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases{
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a link to a file", [&](const std::string& path) { std::filesystem::create_symlink(target, path); }},
    };
    for (const Case& c : cases) {
        const std::string path =
            HistoryJournal::namePrefix(history) + "odd" + std::string(HistoryJournal::nameSuffix);
        c.make(path);
        {
            HistoryJournal ended(history);
            ended.write(folderSample("/landed"));
        }
        auto recovering =
            std::async(std::launch::async, [&] { return JournalRecovery::recover(store, history); });
        if (recovering.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the start waits on it";
            ::close(::open(path.c_str(), O_RDWR | O_NONBLOCK)); // a writer comes, so the test ends
        }
        const JournalRecovery::Outcome outcome = recovering.get();
        EXPECT_EQ(outcome.journals, 1) << c.name;
        ASSERT_EQ(outcome.problems.size(), size_t{1}) << c.name;
        EXPECT_NE(outcome.problems[0].find(path), std::string::npos) << c.name;
        EXPECT_TRUE(test::exists(path)) << c.name;
        std::filesystem::remove(path);
    }
    EXPECT_EQ(store.folderSamples("/landed").size(), cases.size());
    EXPECT_TRUE(store.folderSamples("/w").empty());
}

// However many things bearing a journal's name are not files, they give one short message with
// their count and a few names; every path a message shows in the home reads with "~".
TEST(JournalRecoveryTest, OddThingsNamedLikeJournalsGiveOneShortMessage) {
    struct Case {
        const char* name;
        int count;
    };
    const Case cases[] = {{"one", 1}, {"hundreds", 500}};
    for (const Case& c : cases) {
        const TempDir dir;
        const struct HomeHere {
            std::string saved = PathDisplay::home();
            explicit HomeHere(const std::string& home) { PathDisplay::setHome(home); }
            ~HomeHere() { PathDisplay::setHome(saved); }
        } home(dir.path());
        const std::string history = dir / "history.sqlite";
        HistoryStore store(history);
        for (int i = 0; i < c.count; ++i)
            std::filesystem::create_directory(HistoryJournal::namePrefix(history) + "odd" +
                                              std::to_string(i) + std::string(HistoryJournal::nameSuffix));
        dir.writeFile("history.sqlite.damaged.journal", folderSample("/w").json() + "\ngarbage\n");
        const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
        EXPECT_EQ(outcome.journals, 1) << c.name;
        ASSERT_EQ(outcome.problems.size(), size_t{2}) << c.name;
        for (const std::string& problem : outcome.problems) {
            EXPECT_NE(problem.find("~/history.sqlite."), std::string::npos) << c.name << ": " << problem;
            EXPECT_EQ(problem.find(dir.path()), std::string::npos) << c.name << ": " << problem;
            EXPECT_LT(problem.size(), size_t{400}) << c.name;
        }
        if (c.count > 1) {
            EXPECT_NE(outcome.problems[1].find(std::to_string(c.count)), std::string::npos) << c.name;
        }
    }
}

// Journals land oldest first by their last change, then by name: of two sessions' copies of one
// report, the later copy is the one kept.
TEST(JournalRecoveryTest, EndedSessionsLandOldestFirst) {
    struct Case {
        const char* name;
        int64_t firstChanged, lastChanged; ///< of the journals named first and last
        bool firstWins;
    };
    const Case cases[] = {
        {"the newer one named first", 2'000'000'000, 1'900'000'000, true},
        {"the newer one named last", 1'900'000'000, 2'000'000'000, false},
        {"changed at once", 2'000'000'000, 2'000'000'000, false},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const std::string history = dir / "history.sqlite";
        HistoryStore store(history);
        DeletionReport report = runSoFar(DeletionReport::newId(), 1);
        const auto journal = [&](const char* name, bool restored, int64_t changed) {
            report.records[0].restored = restored;
            const std::string path =
                dir.writeFile("history.sqlite." + std::string(name) + std::string(HistoryJournal::nameSuffix),
                              HistoryWrite{HistoryWrite::Report{report, false}}.json() + "\n");
            test::setModified(path, changed);
        };
        journal("00000000-0000-4000-8000-000000000000", true, c.firstChanged);
        journal("FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF", false, c.lastChanged);
        EXPECT_EQ(JournalRecovery::recover(store, history).journals, 2) << c.name;
        const std::vector<DeletionReport> stored = store.operations(10);
        ASSERT_EQ(stored.size(), size_t{1}) << c.name;
        EXPECT_EQ(stored[0].records[0].restored, c.firstWins) << c.name;
    }
}

// An erase is final: a journal of a session that ended before it (killed, or not landed at
// start because another process held the history) lands nothing after it.
TEST(JournalRecoveryTest, AJournalEndedBeforeAnEraseLandsNothingAfterIt) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history, 0);
    const Date now = std::chrono::system_clock::now();
    {
        HistoryJournal ended(history);
        ended.recordCleanup(runSoFar(DeletionReport::newId(), 2));
        ended.write({HistoryWrite::Watch{"/w", true}, now});
    }
    {
        RawDatabase other(history);
        other.exec("BEGIN IMMEDIATE");
        EXPECT_EQ(JournalRecovery::recover(store, history).journals, 0);
        other.exec("ROLLBACK");
    }
    // Erased later than the journal's entries were made, whatever the clock did since.
    ASSERT_TRUE(store.eraseAll(now + std::chrono::hours(1)));
    ASSERT_TRUE(store.eraseAll(now - std::chrono::hours(1)));
    EXPECT_GT(store.erasedAt(), std::optional<Date>(now + std::chrono::hours(1)));

    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_TRUE(store.operations(10).empty());
    EXPECT_TRUE(store.watched().empty());
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

// A journal another instance kept during an erase and then lost (killed) lands what it wrote
// after the erase only: of a cleanup run across it, the records done after it.
TEST(JournalRecoveryTest, ALiveJournalLostAfterAnEraseLandsWhatCameAfterIt) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    const std::string run = DeletionReport::newId();
    std::string path;
    {
        HistoryJournal live(history);
        live.recordCleanup(runSoFar(run, 1));
        live.write({HistoryWrite::Watch{"/before", true}, std::chrono::system_clock::now()});
        ASSERT_TRUE(store.eraseAll());
        live.recordCleanup(runSoFar(run, 2));
        live.recordCleanup(runSoFar(run, 3));
        live.write({HistoryWrite::Watch{"/after", true}, std::chrono::system_clock::now()});
        path = live.path();
    }
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    const std::vector<DeletionReport> reports = store.operations(10);
    ASSERT_EQ(reports.size(), size_t{1});
    const std::vector<DeletionRecord> all = runSoFar(run, 3).records;
    EXPECT_EQ(reports[0].records, std::vector<DeletionRecord>(all.begin() + 1, all.end()));
    EXPECT_EQ(store.watched(), std::vector<std::string>{"/after"});
}

// A session that knows of an erase stamps nothing as made before it, also when the clock has
// been set back since: what it writes after the erase lands.
TEST(JournalRecoveryTest, WhatASessionWritesAfterAnEraseItKnowsLandsWhateverTheClock) {
    const TempDir dir;
    const std::string history = dir / "history.sqlite";
    HistoryStore store(history);
    // Erased when the clock read an hour later than it does now.
    ASSERT_TRUE(store.eraseAll(std::chrono::system_clock::now() + std::chrono::hours(1)));
    const std::string run = DeletionReport::newId();
    {
        const auto clock = std::make_shared<ChangeClock>();
        clock->observe(store.newestStamp());
        HistoryJournal journal(history, HistoryJournal::Options{.clock = clock});
        journal.recordCleanup(runSoFar(run, 1));
        journal.write({HistoryWrite::Watch{"/w", true}, clock->stamp()});
    }
    EXPECT_EQ(JournalRecovery::recover(store, history).journals, 1);
    EXPECT_EQ(store.operations(10).size(), size_t{1});
    EXPECT_EQ(store.watched(), std::vector<std::string>{"/w"});
}

} // namespace
} // namespace pelx
