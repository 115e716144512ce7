// A cleanup killed mid-run: a child process runs the real engine over the real Trash with the
// journal on, says through a pipe when some items are done and is killed there; the next start
// lands its journal as the run's report, from which every item that went comes back.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalEntries.h"
#include "Persistence/JournalRecovery.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"
#include "Support/FileChecks.h"
#include "Support/LoopDisk.h"
#include "Support/PrivateMounts.h"
#include "Support/RefusedSystemCall.h"
#include "Support/ScopedEnvironment.h"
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

/// The real Trash, with a seam told at each step of a move.
class SeamTrasher final : public Trasher {
public:
    SeamTrasher(std::string homeTrash, Trash::StepDone stepDone,
                const platform::PlaceResolver::Sources& places)
        : trash_(
              std::move(homeTrash), [] { return std::vector<std::string>{}; }, ::getuid(), places),
          stepDone_(std::move(stepDone)) {}
    Trash::Move trash(const std::string& path, const FileIdentity& expected,
                      const Trash::BeforeMove& beforeMove) override {
        return trash_.moveToTrash(path, expected, beforeMove, stepDone_);
    }
    std::optional<TrashError> remove(const std::string& path, const FileIdentity& expected) override {
        return trash_.removePermanently(path, expected);
    }
    bool holdsInTrash(const std::string& path) const override {
        return trash_.folderHolding(path).has_value();
    }

private:
    Trash trash_;
    Trash::StepDone stepDone_;
};

/// A cleanup ended at any step of one move, in a temporary folder where `TMPDIR` says, its Trash
/// and disks looked at through `places`: after the next start the item is either where it was
/// with no Trash entry, or in the Trash with its entry and its record, which puts it back. Also,
/// with `slotCases`, when the slot it was noted for is taken by another program between the note
/// and the reservation: that slot's entry, another item's, is left alone. The same where the info
/// file cannot be written unnamed and linked in (linking refused), so its name is reserved first.
void endAtEveryStep(const platform::PlaceResolver::Sources& places, bool slotCases) {
    enum class Step { beforeNote, afterNote, afterInfoMade, afterInfo, afterMove, afterRecord };
    struct Case {
        const char* name;
        Step step;
        bool moved; ///< the item ends in the Trash
    };
    const Case cases[] = {
        {"before the note", Step::beforeNote, false},
        {"after the note", Step::afterNote, false},
        {"after the info file is made, before it is written", Step::afterInfoMade, false},
        {"after the info file", Step::afterInfo, false},
        {"after the move", Step::afterMove, true},
        {"after the record", Step::afterRecord, true},
    };
    const std::string othersEntry = "[Trash Info]\nPath=/elsewhere/a\nDeletionDate=2020-01-01T00:00:00\n";
    for (const bool linkRefused : {false, true})
        for (const bool slotTaken : {false, true})
            for (const Case& c : cases) {
                if (slotTaken && !slotCases) continue;
                SCOPED_TRACE(std::string(c.name) + (slotTaken ? ", slot taken meanwhile" : "") +
                             (linkRefused ? ", linking refused" : ""));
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
                const std::string trash = dir / "data/Trash";
                const std::string slot = slotTaken ? "a.2" : "a";

                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    if (linkRefused && !test::refuseOnThisThread(SYS_linkat, EPERM)) ::_exit(2);
                    RunRecord record = HistoryJournal::forRun(std::make_shared<HistoryJournal>(history));
                    int notes = 0;
                    record.noteMove = [&, note = record.noteMove](const DeletionReport& sofar,
                                                                  const DeletionRecord& pending,
                                                                  const TrashVolume& volume) -> bool {
                        if (slotTaken && ++notes == 1) {
                            // Another program reserves the slot just noted.
                            const bool noted = note(sofar, pending, volume);
                            std::ofstream(trash + "/info/a.trashinfo") << othersEntry;
                            return noted;
                        }
                        if (c.step == Step::beforeNote) ::_exit(0);
                        if (!note(sofar, pending, volume)) ::_exit(1);
                        if (c.step == Step::afterNote) ::_exit(0);
                        return true;
                    };
                    record.keep = [&, keep = record.keep](const DeletionReport& sofar) -> bool {
                        if (c.step == Step::afterRecord && keep(sofar)) ::_exit(0);
                        if (c.step == Step::afterMove) ::_exit(0);
                        return true;
                    };
                    auto trasher = std::make_shared<SeamTrasher>(
                        trash,
                        [&](Trash::Step step, const std::string& location) {
                            // Made unnamed, the file is not yet the entry; where linking is refused, the
                            // one made unnamed is dropped and the entry's name reserved, empty.
                            const std::string entry = trash + "/info/" +
                                                      std::filesystem::path(location).filename().string() +
                                                      ".trashinfo";
                            std::error_code error;
                            const bool reserved = std::filesystem::file_size(entry, error) == 0 && !error;
                            if (step == Trash::Step::infoMade && c.step == Step::afterInfoMade &&
                                reserved == linkRefused)
                                ::_exit(0);
                            if (step == Trash::Step::infoWritten && c.step == Step::afterInfo) ::_exit(0);
                        },
                        places);
                    DeletionEngine engine(SafetyPolicy(home), trasher);
                    engine.observe(record);
                    (void)engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash,
                                         {});
                    ::_exit(1); // ended without being cut off where the case says
                }
                int status = 0;
                ::waitpid(child, &status, 0);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

                HistoryStore store(history);
                const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, places);
                EXPECT_EQ(outcome.journals, c.step == Step::beforeNote && !slotTaken ? 0 : 1);
                EXPECT_TRUE(outcome.problems.empty());
                // Ended before the next slot was noted (an info file made unnamed for the first is
                // made before its name is found taken), the slot noted holds another's entry: what
                // took it (another program, or a clone of the disk) cannot be told, so the note waits.
                const bool waits = slotTaken && (c.step == Step::beforeNote ||
                                                 (c.step == Step::afterInfoMade && !linkRefused));
                EXPECT_EQ(outcome.waiting.size(), size_t{waits});
                EXPECT_EQ(test::journalsIn(dir / "data").size(), size_t{waits});
                const std::vector<DeletionReport> reports = store.operations(10);
                if (slotTaken) EXPECT_EQ(contentsOf(trash + "/info/a.trashinfo"), othersEntry);
                EXPECT_EQ(exists(trash + "/files/" + slot), c.moved);
                EXPECT_EQ(exists(trash + "/info/" + slot + ".trashinfo"), c.moved);
                if (!c.moved) {
                    EXPECT_TRUE(reports.empty());
                    EXPECT_EQ(contentsOf(path), "aaaa");
                    continue;
                }
                EXPECT_FALSE(exists(path));
                ASSERT_EQ(reports.size(), size_t{1});
                ASSERT_EQ(reports[0].restorable().size(), size_t{1});
                EXPECT_EQ(reports[0].restorable()[0].trashPath, trash + "/files/" + slot);
                EXPECT_EQ(DeletionEngine::restore(reports[0].restorable()[0]).kind,
                          DeletionEngine::RestoreOutcome::Kind::restored);
                EXPECT_EQ(contentsOf(path), "aaaa");
                EXPECT_FALSE(exists(trash + "/info/" + slot + ".trashinfo"));
            }
}

TEST(JournalKillTest, ACleanupEndedAtAnyStepOfAMoveLeavesNoEntryWithoutItsItem) { endAtEveryStep({}, true); }

// The same on a disk that no UUID names (xfs, whose id is made from the device number, on a machine
// without udev's links): no run ended at a step waits for a later start, and none leaves an empty
// entry. A real xfs disk holding the home and its Trash.
TEST(JournalKillTest, OnADiskWithoutUuidNoCleanupEndedAtAStepWaits) {
    const test::TempDir dir;
    const test::LoopDisk xfs({"mkfs.xfs", "-q", "-f"}, 300 << 20);
    test::PrivateMounts mounts;
    if (!xfs.unavailable().empty()) GTEST_SKIP() << xfs.unavailable();
    const std::string disk = dir.makeDir("disk");
    if (const auto why = mounts.mount(xfs.device().c_str(), disk, "xfs", 0)) GTEST_SKIP() << *why;
    test::ScopedEnvironment environment;
    environment.set("TMPDIR", disk);
    endAtEveryStep({.devDiskRoot = dir / "dev/disk"}, false);
}

} // namespace
} // namespace pelx
