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
        HistoryJournal journal(history);
        DeletionEngine engine(SafetyPolicy(home), std::make_shared<SystemTrasher>(
                                                      dir / "data/Trash", std::vector<std::string>{}));
        engine.observe([&](const DeletionReport& sofar) {
            journal.recordCleanup(sofar);
            if (sofar.records.size() < doneBeforeKill) return;
            const char byte = 'k';
            (void)!::write(done[1], &byte, 1);
            char never = 0;
            (void)!::read(hold[0], &never, 1); // held here until killed
        });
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

} // namespace
} // namespace pelx
