// A cleanup killed mid-run: a child process runs the real engine over the real Trash with the
// journal on, says through a pipe when some items are done and is killed there; the next start
// lands its journal as the run's report, from which every item that went comes back.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalRecovery.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;

TEST(JournalKillTest, AKilledCleanupsReportLandsAtTheNextStartAndItsItemsComeBack) {
    const test::TempDir dir;
    const std::string home = dir.makeDir("home");
    const std::string history = dir / "data/history.sqlite";
    { const HistoryStore made(history); } // made before the child, as a running program has it
    constexpr int itemCount = 6;
    constexpr int doneBeforeKill = 3;
    std::vector<std::string> paths;
    std::vector<CleanupItem> items;
    for (int i = 0; i < itemCount; ++i) {
        paths.push_back(dir.writeFile("home/cache/" + std::to_string(i), std::string(100 + i, 'x')));
        CleanupItem item;
        item.path = paths.back();
        item.category = CleanupCategory::appCache;
        item.measurement = test::measured(item.path);
        items.push_back(item);
    }
    const CleanupPlan plan(items);

    int done[2];
    int hold[2];
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(done[0]);
        ::close(hold[1]);
        const auto journal = std::make_shared<HistoryJournal>(history);
        DeletionEngine engine(SafetyPolicy(home), std::make_shared<SystemTrasher>(
                                                      dir / "data/Trash", std::vector<std::string>{}));
        RunRecord record = HistoryJournal::forRun(journal);
        record.keep = [&](const DeletionReport& sofar) {
            journal->recordCleanup(sofar);
            if (sofar.records.size() < doneBeforeKill) return true;
            const char byte = 'k';
            (void)!::write(done[1], &byte, 1);
            char never = 0;
            (void)!::read(hold[0], &never, 1); // held here until killed
            return true;
        };
        engine.observe(record);
        (void)engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
        ::_exit(0);
    }
    ::close(done[1]);
    ::close(hold[0]);
    char byte = 0;
    const bool signalled = ::read(done[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(done[0]);
    ::close(hold[1]);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(WIFSIGNALED(status));

    HistoryStore store(history);
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    const std::vector<DeletionReport> reports = store.operations(10);
    ASSERT_EQ(reports.size(), size_t{1});
    const DeletionReport& report = reports[0];
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.freeAfter);
    ASSERT_EQ(report.records.size(), size_t{doneBeforeKill});
    for (int i = 0; i < itemCount; ++i) EXPECT_EQ(exists(paths[i]), i >= doneBeforeKill) << i;
    for (const DeletionRecord& record : report.restorable())
        EXPECT_EQ(DeletionEngine::restore(record).kind, DeletionEngine::RestoreOutcome::Kind::restored)
            << record.path;
    for (int i = 0; i < itemCount; ++i) EXPECT_EQ(contentsOf(paths[i]), std::string(100 + i, 'x')) << i;
    EXPECT_EQ(report.restorable().size(), size_t{doneBeforeKill});
}

// A cleanup killed between noting an item and recording it, before the item moved: its Trash
// entry (made first) goes at the next start, as nothing could put it back, and it has no record.
// Killed after the move: the item is recorded as moved and comes back with Put Back.
TEST(JournalKillTest, AMoveUnderWayAtAKillIsSettledFromTheTrash) {
    struct Case {
        const char* name;
        bool moved; ///< killed after the move rather than before it
    };
    for (const Case& c : {Case{"killed before the move", false}, Case{"killed after the move", true}}) {
        const test::TempDir dir;
        const std::string home = dir.makeDir("home");
        const std::string history = dir / "data/history.sqlite";
        { const HistoryStore made(history); }
        const std::string path = dir.writeFile("home/cache/a", "aaaa");
        CleanupItem item;
        item.path = path;
        item.category = CleanupCategory::appCache;
        item.measurement = test::measured(path);
        const CleanupPlan plan({item});

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RunRecord record = HistoryJournal::forRun(std::make_shared<HistoryJournal>(history));
            if (c.moved)
                record.keep = [](const DeletionReport&) -> bool { ::_exit(0); };
            else
                record.noteMove = [note = record.noteMove](const DeletionReport& sofar,
                                                           const DeletionRecord& pending,
                                                           const TrashVolume& volume) -> bool {
                    if (note(sofar, pending, volume)) ::_exit(0);
                    return false;
                };
            DeletionEngine engine(SafetyPolicy(home), std::make_shared<SystemTrasher>(
                                                          dir / "data/Trash", std::vector<std::string>{}));
            engine.observe(record);
            (void)engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
            ::_exit(1); // ended without being cut off where the case says
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        const std::string info = dir / "data/Trash/info/a.trashinfo";
        ASSERT_TRUE(exists(info)) << c.name;
        EXPECT_EQ(exists(path), !c.moved) << c.name;

        HistoryStore store(history);
        const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
        EXPECT_EQ(outcome.journals, 1) << c.name;
        EXPECT_TRUE(outcome.problems.empty()) << c.name;
        const std::vector<DeletionReport> reports = store.operations(10);
        EXPECT_EQ(exists(info), c.moved) << c.name;
        if (!c.moved) {
            EXPECT_TRUE(reports.empty()) << c.name;
            EXPECT_EQ(contentsOf(path), "aaaa") << c.name;
            continue;
        }
        ASSERT_EQ(reports.size(), size_t{1}) << c.name;
        ASSERT_EQ(reports[0].restorable().size(), size_t{1}) << c.name;
        EXPECT_EQ(DeletionEngine::restore(reports[0].restorable()[0]).kind,
                  DeletionEngine::RestoreOutcome::Kind::restored)
            << c.name;
        EXPECT_EQ(contentsOf(path), "aaaa") << c.name;
        EXPECT_FALSE(exists(info)) << c.name;
    }
}

} // namespace
} // namespace pelx
