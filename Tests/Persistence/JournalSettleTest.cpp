// A move a killed cleanup noted and did not record, settled at the next start from a Trash that
// may be away, elsewhere or silent: the rest of the journal lands, the note waits in a new journal
// and lands its record at the start that can read the Trash again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "Persistence/ChangeClock.h"
#include "Persistence/HistoryJournal.h"
#include "Persistence/HistoryStore.h"
#include "Persistence/JournalEntries.h"
#include "Persistence/JournalRecovery.h"
#include "Persistence/RawDatabase.h"
#include "Platform/Files/BirthTime.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"
#include "SafeDeletion/DeletionEngine.h"
#include "Support/FileChecks.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::journalsIn;
using test::runSoFar;

/// A session that ended while moving an item of a cleanup: one record kept, then the item `a`
/// noted and moved into the Trash at `trashFolder` (or not moved), then a folder sample.
class JournalSettleTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string history = dir / "history.sqlite";
    std::string run = DeletionReport::newId();
    std::string item = dir / "home/a";

    void endMidMove(const std::string& trashFolder, bool moved = true,
                    std::shared_ptr<ChangeClock> clock = nullptr) {
        dir.writeFile("home/a", "aaaa");
        HistoryJournal journal(history, {.clock = std::move(clock)});
        const DeletionReport sofar = runSoFar(run, 1);
        journal.recordCleanup(sofar);
        DeletionRecord pending;
        pending.path = item;
        pending.status = DeletionStatus::movedToTrash;
        pending.trashIdentity =
            TrashedFile{test::identity(item).inode, birthTimeAt(AT_FDCWD, item.c_str()), {}};
        const Trash trash(trashFolder, {});
        (void)trash.moveToTrash(
            item, test::identity(item),
            [&](const std::string& location, const TrashVolume& volume, const std::string&) {
                pending.trashPath = location;
                return journal.noteMove(sofar, pending, volume) && moved;
            });
        journal.write(test::folderSample("/w"));
    }

    /// The run's report as the history holds it, by item path.
    std::vector<std::string> recordedPaths(HistoryStore& store) {
        std::vector<std::string> paths;
        if (const std::optional<DeletionReport> report = store.report(run))
            for (const DeletionRecord& record : report->records) paths.push_back(record.path);
        return paths;
    }

    /// Sources whose mount table holds only /proc: every disk is away.
    platform::PlaceResolver::Sources disksAway() {
        dir.writeFile("away/self/mountinfo", "1 0 0:99 / /proc rw - proc proc rw\n");
        return {.procRoot = dir / "away"};
    }

    /// Sources whose mount table holds the disks "one" and "two" over sshfs, each answering what
    /// `space` says.
    platform::PlaceResolver::Sources twoNetworkDisks(std::function<std::optional<FileSystemSpace>()> space) {
        dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dir.path() +
                                                 "/one rw - fuse.sshfs a: rw\n3 1 0:51 / " + dir.path() +
                                                 "/two rw - fuse.sshfs b: rw\n");
        return {.procRoot = dir / "proc",
                .space = [space = std::move(space)](const std::string&) { return space(); },
                .timeout = std::chrono::seconds(60)};
    }

    /// Counts an ask and waits until two were made: false when that took longer than 20 seconds.
    bool bothAsked() {
        std::unique_lock hold(askLock);
        ++asks;
        arrived.notify_all();
        return arrived.wait_for(hold, std::chrono::seconds(20), [&] { return asks >= 2; });
    }
    std::mutex askLock;
    std::condition_variable arrived;
    int asks = 0;

    /// Lands the journals, expecting the note to wait: the rest lands, one new journal holds the
    /// note, and the start says which Trash it waits for.
    void expectWaiting(HistoryStore& store, const std::string& trash,
                       const platform::PlaceResolver::Sources& places = {}) {
        const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, places);
        EXPECT_EQ(outcome.journals, 1);
        EXPECT_TRUE(outcome.problems.empty());
        EXPECT_EQ(outcome.waiting, (std::vector<JournalRecovery::WaitingTrash>{{trash, 1}}));
        EXPECT_EQ(recordedPaths(store), std::vector<std::string>{"/home/u/item0"});
        EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
        EXPECT_EQ(journalsIn(dir.path()).size(), size_t{1});
    }

    /// Lands the journals, expecting the note's record to join its run and put the item back.
    void expectLanded(HistoryStore& store) {
        const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
        EXPECT_EQ(outcome.journals, 1);
        EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
        EXPECT_TRUE(journalsIn(dir.path()).empty());
        const std::optional<DeletionReport> report = store.report(run);
        ASSERT_TRUE(report);
        ASSERT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
        EXPECT_EQ(DeletionEngine::restore(report->records[1]).kind,
                  DeletionEngine::RestoreOutcome::Kind::restored);
        EXPECT_EQ(contentsOf(item), "aaaa");
        EXPECT_EQ(store.folderSamples("/w").size(), size_t{1});
    }
};

// A disk unplugged leaves its mount point an empty folder, its file system mounted nowhere: its
// Trash is away, not empty. The note waits at every start while it is away and lands when it is
// back.
TEST_F(JournalSettleTest, ATrashAwayKeepsItsNoteUntilItIsBack) {
    endMidMove(dir / "disk/Trash");
    std::filesystem::rename(dir / "disk", dir / "gone");
    std::filesystem::create_directory(dir / "disk");
    HistoryStore store(history);
    expectWaiting(store, dir / "disk/Trash", disksAway());
    expectWaiting(store, dir / "disk/Trash", disksAway());
    std::filesystem::remove(dir / "disk");
    std::filesystem::rename(dir / "gone", dir / "disk");
    expectLanded(store);
}

// Each Trash waited for is named with its own count: two items for one disk, one for another.
TEST_F(JournalSettleTest, EachTrashWaitedForIsSaidWithItsOwnCount) {
    for (const char* trash : {"disk/Trash", "disk/Trash", "other/Trash"}) {
        run = DeletionReport::newId();
        endMidMove(dir / trash);
    }
    std::filesystem::rename(dir / "disk", dir / "gone");
    std::filesystem::rename(dir / "other", dir / "gone too");
    HistoryStore store(history);
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, disksAway());
    const std::vector<JournalRecovery::WaitingTrash> waiting{{dir / "disk/Trash", 2},
                                                             {dir / "other/Trash", 1}};
    EXPECT_EQ(outcome.waiting, waiting);
    const std::string message = JournalRecovery::waitingMessage(waiting);
    const size_t other = message.find("The Trash " + dir / "other/Trash");
    ASSERT_NE(other, std::string::npos) << message;
    const std::string first = message.substr(0, other);
    EXPECT_NE(first.find(dir / "disk/Trash"), std::string::npos) << message;
    EXPECT_NE(first.find("(2)"), std::string::npos) << message;
    EXPECT_NE(message.substr(other).find("(1)"), std::string::npos) << message;
}

// A Trash folder removed while its file system stays mounted cannot say: the item's own place
// does. Moved, its record lands saying it was not found in the Trash; never moved (still there as
// the noted file), nothing lands.
TEST_F(JournalSettleTest, ATrashFolderGoneIsSettledByTheItemsOwnPlace) {
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "never moved");
        std::filesystem::remove_all(dir / "disk");
        std::filesystem::remove_all(dir / "home");
        run = DeletionReport::newId();
        endMidMove(dir / "disk/Trash", moved);
        std::filesystem::remove_all(dir / "disk/Trash");
        HistoryStore store(history);
        const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
        EXPECT_EQ(outcome.journals, 1);
        EXPECT_TRUE(outcome.waiting.empty());
        EXPECT_TRUE(journalsIn(dir.path()).empty());
        const std::optional<DeletionReport> report = store.report(run);
        ASSERT_TRUE(report);
        ASSERT_EQ(report->records.size(), moved ? size_t{2} : size_t{1});
        if (moved) {
            EXPECT_EQ(report->records[1].path, item);
            EXPECT_EQ(report->records[1].status, DeletionStatus::movedToTrash);
            EXPECT_NE(report->records[1].detail.find("Not found in the Trash"), std::string::npos)
                << report->records[1].detail;
        } else {
            EXPECT_EQ(contentsOf(item), "aaaa");
        }
    }
}

// The user stops waiting for a disk: its notes land their records, said not to be settled, and
// are kept only to correct them later, not said to wait; a note of another Trash still waits.
TEST_F(JournalSettleTest, StoppingTheWaitForADiskLandsItsRecordsAsNotSettled) {
    endMidMove(dir / "disk/Trash");
    std::filesystem::rename(dir / "disk", dir / "gone");
    HistoryStore store(history);
    expectWaiting(store, dir / "disk/Trash", disksAway());
    const JournalRecovery::Outcome other =
        JournalRecovery::recover(store, history, disksAway(), {dir / "other/Trash"});
    EXPECT_EQ(other.waiting, (std::vector<JournalRecovery::WaitingTrash>{{dir / "disk/Trash", 1}}));
    // Its note carried to a new journal lands nothing: History is as it was.
    EXPECT_EQ(other.journals, 1);
    EXPECT_EQ(other.landed, 0);
    const JournalRecovery::Outcome outcome =
        JournalRecovery::recover(store, history, disksAway(), {dir / "disk/Trash"});
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_GT(outcome.landed, 0);
    EXPECT_TRUE(outcome.waiting.empty());
    EXPECT_EQ(outcome.quietlyWaiting, 1);
    EXPECT_EQ(journalsIn(dir.path()).size(), size_t{1});
    const std::optional<DeletionReport> report = store.report(run);
    ASSERT_TRUE(report);
    ASSERT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
    EXPECT_NE(report->records[1].detail.find("Not settled"), std::string::npos) << report->records[1].detail;
}

// A record landed by stopping the wait is corrected once its disk is back, with no second record:
// moved, it is put back; never moved, it says so, the item is in place and the empty entry the run
// left at its slot is gone. Until then its note is kept quietly, the record unchanged; once
// corrected, nothing is kept.
TEST_F(JournalSettleTest, ARecordLandedByStoppingTheWaitIsCorrectedOnceItsDiskIsBack) {
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "never moved");
        for (const char* place : {"disk", "gone", "home"}) std::filesystem::remove_all(dir / place);
        run = DeletionReport::newId();
        endMidMove(dir / "disk/Trash", moved);
        std::filesystem::rename(dir / "disk", dir / "gone");
        HistoryStore store(history);
        (void)JournalRecovery::recover(store, history, disksAway(), {dir / "disk/Trash"});
        const JournalRecovery::Outcome away = JournalRecovery::recover(store, history, disksAway());
        EXPECT_TRUE(away.waiting.empty());
        EXPECT_EQ(away.quietlyWaiting, 1);
        EXPECT_EQ(away.landed, 0);
        std::optional<DeletionReport> report = store.report(run);
        ASSERT_TRUE(report);
        ASSERT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
        EXPECT_NE(report->records[1].detail.find("Not settled"), std::string::npos);
        const std::string slot = lastPathComponent(*report->records[1].trashPath);
        const std::string entry = dir / ("gone/Trash/info/" + slot + ".trashinfo");
        if (!moved) {
            std::filesystem::create_directories(dir / "gone/Trash/info");
            std::ofstream{entry};
        }
        std::filesystem::rename(dir / "gone", dir / "disk");
        const JournalRecovery::Outcome back = JournalRecovery::recover(store, history);
        EXPECT_TRUE(back.waiting.empty());
        EXPECT_EQ(back.quietlyWaiting, 0);
        EXPECT_GT(back.landed, 0);
        EXPECT_TRUE(journalsIn(dir.path()).empty());
        report = store.report(run);
        ASSERT_TRUE(report);
        ASSERT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
        const DeletionRecord& record = report->records[1];
        EXPECT_EQ(record.detail.find("Not settled"), std::string::npos) << record.detail;
        if (moved) {
            EXPECT_EQ(record.status, DeletionStatus::movedToTrash);
            EXPECT_EQ(DeletionEngine::restore(record).kind, DeletionEngine::RestoreOutcome::Kind::restored);
        } else {
            EXPECT_EQ(record.status, DeletionStatus::skipped) << record.detail;
            EXPECT_FALSE(record.trashPath);
            EXPECT_FALSE(exists(dir / ("disk/Trash/info/" + slot + ".trashinfo")));
        }
        EXPECT_EQ(contentsOf(item), "aaaa");
    }
}

// Another file system mounted where the disk was, with a Trash of the same name that lacks the
// slot and holds an entry naming the item, is not the Trash the note names: nothing there is
// touched and the note waits.
TEST_F(JournalSettleTest, AnotherFileSystemAtThePlaceIsNotTheNotedTrash) {
    dir.makeDir("disk");
    endMidMove(dir / "disk/Trash");
    HistoryStore store(history);
    {
        test::PrivateMounts mounts;
        if (const auto why = mounts.mount("tmpfs", dir / "disk", "tmpfs", 0)) GTEST_SKIP() << *why;
        dir.makeDir("disk/Trash/files");
        const std::string entry = TrashInfo::contents(item, std::chrono::system_clock::now());
        std::ofstream(dir.writeFile("disk/Trash/info/a.trashinfo")) << entry;
        expectWaiting(store, dir / "disk/Trash");
        EXPECT_EQ(contentsOf(dir / "disk/Trash/info/a.trashinfo"), entry);
    }
    expectLanded(store);
}

// A Trash on a mount that does not answer is not waited on: the start lands the rest within the
// time-out and the note waits (a real FUSE mount whose server never answers).
TEST_F(JournalSettleTest, ASilentTrashIsNotWaitedOn) {
    dir.makeDir("net");
    endMidMove(dir / "net/Trash");
    HistoryStore store(history);
    {
        test::PrivateMounts mounts;
        if (const auto why = mounts.mountSilent(dir / "net")) GTEST_SKIP() << *why;
        expectWaiting(store, dir / "net/Trash", {.timeout = std::chrono::milliseconds(100)});
        mounts.hangUp();
    }
    expectLanded(store);
}

// The Trash is read before the history's transaction opens: while it is asked, another instance
// may write the history.
TEST_F(JournalSettleTest, TheTrashIsReadBeforeTheHistoryIsHeld) {
    dir.makeDir("net");
    endMidMove(dir / "net/Trash");
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dir.path() +
                                             "/net rw - fuse.sshfs me@host: rw\n");
    HistoryStore store(history, 0);
    bool asked = false;
    std::string held;
    const platform::PlaceResolver::Sources places{
        .procRoot = dir / "proc",
        .space = [&](const std::string&) -> std::optional<FileSystemSpace> {
            asked = true;
            try {
                test::RawDatabase other(history);
                other.exec("PRAGMA busy_timeout = 0");
                other.exec("BEGIN IMMEDIATE");
                other.exec("ROLLBACK");
            } catch (const std::exception& error) {
                held = error.what();
            }
            return std::nullopt;
        },
        .timeout = std::chrono::seconds(60),
    };
    expectWaiting(store, dir / "net/Trash", places);
    EXPECT_TRUE(asked);
    EXPECT_EQ(held, "");
}

// An erase made while the Trash is read is final: nothing the journal made before it lands, and
// no note made before it waits for a later start.
TEST_F(JournalSettleTest, AnEraseWhileTheTrashIsReadLeavesNothingOfWhatCameBefore) {
    dir.makeDir("net");
    endMidMove(dir / "net/Trash");
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dir.path() +
                                             "/net rw - fuse.sshfs me@host: rw\n");
    HistoryStore store(history);
    const platform::PlaceResolver::Sources places{
        .procRoot = dir / "proc",
        .space = [&](const std::string&) -> std::optional<FileSystemSpace> {
            HistoryStore other(history);
            EXPECT_TRUE(other.eraseAll());
            return std::nullopt;
        },
        .timeout = std::chrono::seconds(60),
    };
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, places);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_TRUE(store.operations(10).empty());
    EXPECT_TRUE(store.folderSamples("/w").empty());
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

// The Trashes of a journal's notes on mounts that may hang are asked all at once: two mounts that
// each answer only once the other is asked settle both notes, where asking one after the other
// would leave the first unanswered.
TEST_F(JournalSettleTest, TheMountsOfAJournalsTrashesAreAskedAtOnce) {
    dir.makeDir("one");
    dir.makeDir("two");
    {
        HistoryJournal journal(history);
        const DeletionReport sofar = runSoFar(run, 1);
        journal.recordCleanup(sofar);
        for (const char* disk : {"one", "two"}) {
            const std::string path = dir.writeFile(std::string("home/") + disk, "aaaa");
            DeletionRecord pending;
            pending.path = path;
            pending.status = DeletionStatus::movedToTrash;
            pending.trashIdentity =
                TrashedFile{test::identity(path).inode, birthTimeAt(AT_FDCWD, path.c_str()), {}};
            ASSERT_TRUE(Trash(dir / (std::string(disk) + "/Trash"), {})
                            .moveToTrash(path, test::identity(path),
                                         [&](const std::string& location, const TrashVolume& volume,
                                             const std::string&) {
                                             pending.trashPath = location;
                                             return journal.noteMove(sofar, pending, volume);
                                         })
                            .location);
        }
    }
    const platform::PlaceResolver::Sources places = twoNetworkDisks([&]() -> std::optional<FileSystemSpace> {
        if (!bothAsked()) return std::nullopt;
        return FileSystemSpace{1000, 500, false};
    });
    HistoryStore store(history);
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, places);
    EXPECT_TRUE(outcome.waiting.empty());
    EXPECT_EQ(recordedPaths(store),
              (std::vector<std::string>{"/home/u/item0", dir / "home/one", dir / "home/two"}));
}

// Sessions killed while moving into the Trashes of two different disks that do not answer cost
// one time-out in all, not one each: every Trash the journals wait on is asked in one batch before
// the first lands. Each disk answers nothing, and its ask ends only once the other is asked too, so
// asked one journal after the other each ask waits out its limit. Each note still waits, said with
// its own count, and both land once the disks answer.
TEST_F(JournalSettleTest, TheSilentTrashesOfEveryJournalCostOneTimeOut) {
    std::vector<std::string> runs;
    for (const char* disk : {"one", "two"}) {
        dir.makeDir(disk);
        runs.push_back(run = DeletionReport::newId());
        endMidMove(dir / (std::string(disk) + "/Trash"));
    }
    ASSERT_EQ(journalsIn(dir.path()).size(), size_t{2});
    std::atomic<int> waitedOut = 0;
    const platform::PlaceResolver::Sources places = twoNetworkDisks([&]() -> std::optional<FileSystemSpace> {
        if (!bothAsked()) ++waitedOut;
        return std::nullopt;
    });
    HistoryStore store(history);
    JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, places);
    EXPECT_EQ(waitedOut, 0);
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(outcome.journals, 2);
    EXPECT_EQ(journalsIn(dir.path()).size(), size_t{1});
    std::ranges::sort(outcome.waiting, {}, &JournalRecovery::WaitingTrash::trash);
    EXPECT_EQ(outcome.waiting,
              (std::vector<JournalRecovery::WaitingTrash>{{dir / "one/Trash", 1}, {dir / "two/Trash", 1}}));
    for (const std::string& id : runs) {
        run = id;
        EXPECT_EQ(recordedPaths(store), std::vector<std::string>{"/home/u/item0"});
    }
    outcome = JournalRecovery::recover(store, history);
    EXPECT_TRUE(outcome.waiting.empty());
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    for (const std::string& id : runs) {
        run = id;
        EXPECT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
    }
}

// A landing the history refuses (another instance holds it) keeps the journal for the next start
// and drops the new one its waiting note went to, so that the note is not kept twice.
TEST_F(JournalSettleTest, ALandingThatFailsDropsTheNewJournalOfItsWaitingNotes) {
    dir.makeDir("net");
    endMidMove(dir / "net/Trash");
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dir.path() +
                                             "/net rw - fuse.sshfs me@host: rw\n");
    HistoryStore store(history, 0);
    std::unique_ptr<test::RawDatabase> other;
    const platform::PlaceResolver::Sources places{
        .procRoot = dir / "proc",
        .space = [&](const std::string&) -> std::optional<FileSystemSpace> {
            other = std::make_unique<test::RawDatabase>(history);
            other->exec("BEGIN IMMEDIATE");
            return std::nullopt;
        },
        .timeout = std::chrono::seconds(60),
    };
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, places);
    EXPECT_EQ(outcome.journals, 0);
    EXPECT_EQ(outcome.problems.size(), size_t{1});
    EXPECT_EQ(journalsIn(dir.path()).size(), size_t{1});
    other.reset();
    expectWaiting(store, dir / "net/Trash", {.procRoot = dir / "proc", .space = [](const std::string&) {
                                                 return std::optional<FileSystemSpace>();
                                             }});
}

// The notes that wait go to one new journal, each journal's taken out again when that journal
// does not land: a journal found already landed (its file outlived its landing) leaves nothing
// there, while the notes of the journal landed before it stay and land later, once each.
TEST_F(JournalSettleTest, AJournalThatDoesNotLandTakesItsNotesOutOfTheNewJournal) {
    std::vector<std::string> runs;
    std::vector<std::string> journals;
    for (const char* disk : {"one", "two"}) {
        runs.push_back(run = DeletionReport::newId());
        endMidMove(dir / (std::string(disk) + "/Trash"));
        for (const std::string& path : journalsIn(dir.path()))
            if (std::ranges::find(journals, path) == journals.end()) journals.push_back(path);
    }
    ASSERT_EQ(journals.size(), size_t{2});
    // The second session's journal is the newer one, so it lands second.
    std::filesystem::last_write_time(journals[1],
                                     std::filesystem::last_write_time(journals[0]) + std::chrono::seconds(1));
    HistoryStore store(history);
    const std::string landed = std::filesystem::path(journals[1]).filename();
    ASSERT_TRUE(store.saveDocumentJson("\"" + landed + "\"", "landedJournal", landed));
    std::filesystem::rename(dir / "one", dir / "gone one");
    std::filesystem::rename(dir / "two", dir / "gone two");
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history, disksAway());
    EXPECT_EQ(outcome.journals, 2);
    EXPECT_EQ(outcome.waiting, (std::vector<JournalRecovery::WaitingTrash>{{dir / "one/Trash", 1}}));
    EXPECT_EQ(journalsIn(dir.path()).size(), size_t{1});
    std::filesystem::rename(dir / "gone one", dir / "one");
    std::filesystem::rename(dir / "gone two", dir / "two");
    EXPECT_TRUE(JournalRecovery::recover(store, history).waiting.empty());
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    run = runs[0];
    EXPECT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
    EXPECT_FALSE(store.report(runs[1]));
}

// The notes kept for a later start are stamped after the history's erase mark, also when that mark
// is ahead of this clock (another session's clock ran ahead): the later start still lands them.
TEST_F(JournalSettleTest, KeptNotesAreStampedAfterTheEraseMark) {
    const Date ahead = std::chrono::system_clock::now() + std::chrono::hours(2);
    {
        HistoryStore other(history);
        ASSERT_TRUE(other.eraseAll(ahead - std::chrono::hours(1)));
    }
    endMidMove(dir / "disk/Trash", true, std::make_shared<ChangeClock>([ahead] { return ahead; }));
    std::filesystem::rename(dir / "disk", dir / "gone");
    HistoryStore store(history);
    const JournalRecovery::Outcome waited = JournalRecovery::recover(store, history, disksAway());
    EXPECT_EQ(waited.waiting, (std::vector<JournalRecovery::WaitingTrash>{{dir / "disk/Trash", 1}}));
    std::filesystem::rename(dir / "gone", dir / "disk");
    const JournalRecovery::Outcome landed = JournalRecovery::recover(store, history);
    EXPECT_TRUE(landed.waiting.empty());
    EXPECT_EQ(recordedPaths(store), (std::vector<std::string>{"/home/u/item0", item}));
}

// A note whose item never moved, with the disk away, waits too; back, the entry the move left
// goes and no record lands.
TEST_F(JournalSettleTest, ANoteOfAnItemThatNeverMovedWaitsThenLeavesNoEntry) {
    endMidMove(dir / "disk/Trash", false);
    const std::string entry = dir / "disk/Trash/info/a.trashinfo";
    std::ofstream(entry) << TrashInfo::contents(item, std::chrono::system_clock::now());
    std::filesystem::rename(dir / "disk", dir / "gone");
    HistoryStore store(history);
    expectWaiting(store, dir / "disk/Trash", disksAway());
    std::filesystem::rename(dir / "gone", dir / "disk");
    const JournalRecovery::Outcome outcome = JournalRecovery::recover(store, history);
    EXPECT_EQ(outcome.journals, 1);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    EXPECT_EQ(recordedPaths(store), std::vector<std::string>{"/home/u/item0"});
    EXPECT_FALSE(exists(entry));
    EXPECT_EQ(contentsOf(item), "aaaa");
}

} // namespace
} // namespace pelx
