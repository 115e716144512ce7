#include "SafeDeletion/DeletionEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Trash/TreeRemoval.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "Support/FakeTrasher.h"
#include "Support/FileChecks.h"
#include "Support/MeasuredItem.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::FakeTrasher;
using test::itemAt;

struct PlannedRun {
    CleanupPlan plan;
    CleanupAuthorization authorization{CleanupPlan(), false};
    DeletionMode mode = DeletionMode::moveToTrash;
    std::set<std::string> running;
};

class DeletionEngineTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string home = dir.makeDir("home");
    std::shared_ptr<FakeTrasher> fake = std::make_shared<FakeTrasher>();

    DeletionEngine engine() { return DeletionEngine(SafetyPolicy(home), fake); }
};

// Each row fails exactly one check (or none); nothing refused may reach the trasher.
TEST_F(DeletionEngineTest, EachCheckRefusesOnItsOwn) {
    struct Row {
        const char* name;
        std::function<PlannedRun(CleanupItem& item)> make; ///< adjusts the item, gives the run
        DeletionStatus status;
        std::string detail;
        bool reachesTrasher = false;
        bool cancelFirst = false;
    };
    const std::string file = dir.writeFile("work/cache.bin", "0123456789");
    const std::string keep = dir.writeFile("work/keep.bin", "0123456789");
    const std::string differs = dir.writeFile("work/differs.bin", "0123456780");
    const std::string hardLink = dir / "work/hard.bin";
    ASSERT_EQ(::link(file.c_str(), hardLink.c_str()), 0);
    const std::string keepFolder = dir.makeDir("work/folder");
    const std::string keepInFolder = dir.writeFile("work/folder/keep.bin", "0123456789");
    const std::string trashed = dir.writeFile("FakeTrash/files/old.zip", "zip");
    fake->trashPrefix = dir / "FakeTrash/files/";
    fake->errors[dir.writeFile("err/notrash", "x")] = {TrashError::Kind::noTrash, 0, "find trash", ""};
    fake->errors[dir.writeFile("err/readonly", "x")] = TrashError::fromErrno(EROFS, "move", "");
    fake->errors[dir.writeFile("err/denied", "x")] = TrashError::fromErrno(EACCES, "move", "");
    fake->errors[dir.writeFile("err/busy", "x")] = TrashError::fromErrno(EBUSY, "move", "");
    fake->errors[dir.writeFile("err/swapped", "x")] = {TrashError::Kind::replaced, 0, "stat", ""};
    fake->errors[dir.writeFile("err/vanished", "x")] = {TrashError::Kind::vanished, ENOENT, "stat", ""};
    fake->errors[dir.writeFile("err/diskGone", "x")] = {TrashError::Kind::diskGone, ENOENT, "open", ""};

    const auto confirmed = [](std::vector<CleanupItem> items, bool acknowledged = false) {
        PlannedRun run;
        run.plan = CleanupPlan(std::move(items));
        run.authorization = CleanupAuthorization(run.plan, acknowledged);
        return run;
    };
    const auto at = [&](const std::string& path, CleanupCategory category = CleanupCategory::appCache) {
        return [=](CleanupItem& item) {
            item = itemAt(path, category);
            return confirmed({item});
        };
    };
    const auto duplicateOf = [&](const std::string& kept, std::vector<std::string> alsoSelected = {}) {
        return [=](CleanupItem& item) {
            item = itemAt(file, CleanupCategory::duplicate);
            item.verifyAgainst = kept;
            std::vector<CleanupItem> items{item};
            for (const std::string& path : alsoSelected) items.push_back(itemAt(path));
            return confirmed(items);
        };
    };
    const std::string protectedReason =
        L("A standard folder itself is never removed; choose items inside it.");
    const std::string permanentOnly = L("Permanent deletion is reserved for items already in the Trash.");
    const std::string alreadyInTrash = L("Already in the Trash; delete it from the Trash instead.");

    const Row rows[] = {
        {"cancelled", at(file), DeletionStatus::skipped, L("Cancelled before this item."), false, true},
        {"not confirmed",
         [&](CleanupItem& item) {
             item = itemAt(file);
             PlannedRun run = confirmed({item});
             run.authorization.confirmedPaths.clear();
             return run;
         },
         DeletionStatus::skipped, L("Not part of the confirmed selection.")},
        {"high risk unacknowledged",
         [&](CleanupItem& item) {
             item = itemAt(file);
             item.risk = Risk::high;
             return confirmed({item});
         },
         DeletionStatus::skipped, L("High-risk item not explicitly acknowledged.")},
        {"protected", at(dir.makeDir("home/Desktop")), DeletionStatus::skipped,
         L("Protected: %@", protectedReason)},
        {"relative path",
         [&](CleanupItem& item) {
             item = itemAt(file);
             item.path = "work/cache.bin";
             return confirmed({item});
         },
         DeletionStatus::skipped, L("Protected: %@", L("Not an absolute path."))},
        {"permanent outside the Trash",
         [&](CleanupItem& item) {
             item = itemAt(file, CleanupCategory::trash);
             PlannedRun run = confirmed({item});
             run.mode = DeletionMode::permanent;
             return run;
         },
         DeletionStatus::skipped, permanentOnly},
        {"permanent for another category inside the Trash",
         [&](CleanupItem& item) {
             item = itemAt(trashed, CleanupCategory::download);
             PlannedRun run = confirmed({item});
             run.mode = DeletionMode::permanent;
             return run;
         },
         DeletionStatus::skipped, permanentOnly},
        {"gone",
         [&](CleanupItem& item) {
             item = itemAt(file);
             item.path = dir / "work/never-there";
             return confirmed({item});
         },
         DeletionStatus::skipped, L("Already gone.")},
        {"replaced",
         [&](CleanupItem& item) {
             item = itemAt(file);
             item.measurement.fileID += 1;
             return confirmed({item});
         },
         DeletionStatus::skipped, L("Replaced by a different item since the scan.")},
        {"size differs",
         [&](CleanupItem& item) {
             item = itemAt(file);
             item.measurement.logical = 11;
             return confirmed({item});
         },
         DeletionStatus::skipped, L("Changed since the scan (size differs).")},
        {"application running",
         [&](CleanupItem& item) {
             item = itemAt(file);
             item.closeFirst = {"com.example.editor", "com.example.absent", "com.example.viewer"};
             PlannedRun run = confirmed({item});
             run.running = {"com.example.viewer", "com.example.editor", "org.other"};
             return run;
         },
         DeletionStatus::requiresManualAction,
         L("Quit %@ first, then try again.", "com.example.editor, com.example.viewer")},
        {"copy to keep also selected", duplicateOf(keep, {keep}), DeletionStatus::skipped,
         L("The copy to keep is also selected; nothing would remain.")},
        {"copy to keep inside a selected folder", duplicateOf(keepInFolder, {keepFolder}),
         DeletionStatus::skipped, L("The copy to keep is also selected; nothing would remain.")},
        {"copy to keep gone", duplicateOf(dir / "work/nowhere"), DeletionStatus::skipped,
         L("The copy to keep no longer exists.")},
        {"hard link", duplicateOf(hardLink), DeletionStatus::skipped,
         L("Same file under another name (hard link); removing it frees nothing.")},
        {"no longer identical", duplicateOf(differs), DeletionStatus::skipped,
         L("No longer identical to the copy to keep.")},
        {"duplicate allowed", duplicateOf(keepInFolder, {dir.makeDir("work/fold")}),
         DeletionStatus::movedToTrash, L("In the Trash until it is emptied."), true},
        {"moved", at(file), DeletionStatus::movedToTrash, L("In the Trash until it is emptied."), true},
        {"permanent inside the Trash",
         [&](CleanupItem& item) {
             item = itemAt(trashed, CleanupCategory::trash);
             PlannedRun run = confirmed({item});
             run.mode = DeletionMode::permanent;
             return run;
         },
         DeletionStatus::permanentlyDeleted, L("Removed. This cannot be undone."), true},
        {"no trash on the volume", at(dir / "err/notrash"), DeletionStatus::requiresManualAction,
         L("This volume has no Trash. Remove the item in Finder if you accept permanent deletion."), true},
        {"read-only volume", at(dir / "err/readonly"), DeletionStatus::failed, L("The volume is read-only."),
         true},
        {"permission denied", at(dir / "err/denied"), DeletionStatus::failed,
         L("Permission denied by macOS."), true},
        {"other error", at(dir / "err/busy"), DeletionStatus::failed,
         TrashError::fromErrno(EBUSY, "", "").description(), true},
        {"swapped before the move", at(dir / "err/swapped"), DeletionStatus::skipped,
         L("Replaced by a different item since the scan."), true},
        {"vanished before the move", at(dir / "err/vanished"), DeletionStatus::skipped, L("Already gone."),
         true},
        {"its disk detached during the run", at(dir / "err/diskGone"), DeletionStatus::failed,
         L("Its disk was removed during the cleanup."), true},
        // Trashing an item of a trash again would orphan its info file and record a path inside the Trash.
        {"already in the home trash", at(dir.writeFile("home/.local/share/Trash/files/report.txt", "r")),
         DeletionStatus::skipped, alreadyInTrash},
        {"inside a folder in a volume trash", at(dir.writeFile("volume/.Trash-1000/files/dir/x", "x")),
         DeletionStatus::skipped, alreadyInTrash},
        {"already in the trasher's trash", at(trashed), DeletionStatus::skipped, alreadyInTrash},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto fresh = std::make_shared<FakeTrasher>(); // no calls yet, same answers
        fresh->errors = fake->errors;
        fresh->trashPrefix = fake->trashPrefix;
        fake = fresh;
        CleanupItem item;
        const PlannedRun run = row.make(item);
        DeletionEngine e = engine();
        if (row.cancelFirst) e.cancel();
        const DeletionReport report = e.execute(run.plan, run.authorization, run.mode, run.running);
        const auto record = std::find_if(report.records.begin(), report.records.end(),
                                         [&](const DeletionRecord& r) { return r.path == item.path; });
        ASSERT_NE(record, report.records.end());
        EXPECT_EQ(record->status, row.status);
        EXPECT_EQ(record->detail, row.detail);
        EXPECT_EQ(record->logicalSize, item.measurement.logical);
        EXPECT_EQ(record->allocatedSize, item.measurement.allocated);
        EXPECT_EQ(record->category, item.category);
        EXPECT_FALSE(record->restored);
        EXPECT_EQ(record->trashPath.has_value(), row.status == DeletionStatus::movedToTrash);
        EXPECT_EQ(fake->wasCalledFor(item.path), row.reachesTrasher);
        EXPECT_EQ(e.completed(), static_cast<int64_t>(run.plan.items().size()));
    }
}

// Only a missing item is "Already gone."; a present one whose status cannot be read says why.
// A new item can get the freed inode number of the one measured; its type or birth time tells
// it apart. A folder's change time moves with every entry made inside it and must not.
TEST_F(DeletionEngineTest, AnItemSwappedBeforeConfirmationIsSkippedAndAChangedFolderIsNot) {
    const std::string replaced = L("Replaced by a different item since the scan.");
    const std::string moved = L("In the Trash until it is emptied.");
    struct Row {
        const char* name;
        std::function<CleanupItem()> make; ///< measures, then changes what is on disk
        std::string detail;
    };
    const auto swappedForLink = [&](const std::string& path, bool asScanned) {
        return [=, this] {
            CleanupItem item;
            item.path = dir.makeDir(path);
            dir.writeFile(path + "/data", std::string(4000, 'x'));
            item.measurement = *Measure::item(item.path);
            if (asScanned) {
                item.measurement.fileType = 0;
                item.measurement.born.reset();
            }
            test::removeTree(item.path);
            EXPECT_EQ(::symlink("/elsewhere", item.path.c_str()), 0);
            item.measurement.fileID = test::identity(item.path).inode; // the freed number, reused
            return item;
        };
    };
    const Row rows[] = {
        {"folder swapped for a link", swappedForLink("work/swapped", false), replaced},
        {"folder swapped for a link, measured by a scan (no type, no birth)",
         swappedForLink("work/scanned", true), replaced},
        {"file swapped for a folder",
         [&] {
             CleanupItem item = itemAt(dir.writeFile("work/file-then-folder", ""));
             ::unlink(item.path.c_str());
             dir.makeDir("work/file-then-folder");
             item.measurement.fileID = test::identity(item.path).inode;
             return item;
         },
         replaced},
        {"file swapped for a link of the same size",
         [&] {
             CleanupItem item = itemAt(dir.writeFile("work/file-then-link", "/target"));
             item.measurement.fileType = S_IFREG;
             ::unlink(item.path.c_str());
             EXPECT_EQ(::symlink("/target", item.path.c_str()), 0);
             item.measurement.fileID = test::identity(item.path).inode;
             return item;
         },
         replaced},
        {"same type and inode, born at another time",
         [&] {
             CleanupItem item;
             item.path = dir.writeFile("work/reborn", "abc");
             item.measurement = *Measure::item(item.path);
             if (!item.measurement.born) return item; // nothing to compare without a birth time
             *item.measurement.born += 1;
             return item;
         },
         Measure::item(dir.writeFile("work/probe", "")).value().born ? replaced : moved},
        {"folder changed inside and chmodded after it was measured",
         [&] {
             CleanupItem item;
             item.path = dir.makeDir("work/busy");
             dir.writeFile("work/busy/old", "o");
             item.measurement = *Measure::item(item.path);
             dir.writeFile("work/busy/new", "n");
             ::unlink((dir / "work/busy/old").c_str());
             ::chmod(item.path.c_str(), 0700);
             return item;
         },
         moved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake = std::make_shared<FakeTrasher>();
        const CleanupItem item = row.make();
        const CleanupPlan plan({item});
        DeletionEngine e = engine();
        const DeletionReport report =
            e.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
        ASSERT_EQ(report.records.size(), 1u);
        EXPECT_EQ(report.records[0].detail, row.detail);
        EXPECT_EQ(fake->wasCalledFor(item.path), row.detail == moved);
    }
}

TEST_F(DeletionEngineTest, AnItemWhosePathIsTooLongIsNotCalledGone) {
    const std::string top = dir.makeDir("long");
    OwnedDescriptor folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string path = top;
    const std::string name(240, 'n');
    while (path.size() <= 4400) {
        ASSERT_EQ(::mkdirat(folder.get(), name.c_str(), 0700), 0);
        folder.reset(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.valid());
        path += "/" + name;
    }
    OwnedDescriptor file(::openat(folder.get(), "item", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.valid());
    path += "/item";
    CleanupItem item;
    item.path = path;
    item.measurement.isDirectory = false;
    const CleanupPlan plan({item});
    const DeletionReport report =
        engine().execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0].status, DeletionStatus::failed);
    EXPECT_EQ(report.records[0].detail, TrashError::fromErrno(ENAMETOOLONG, "", "").description());
    EXPECT_FALSE(fake->wasCalledFor(path));

    const OwnedDescriptor base(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    ASSERT_EQ(::fstat(base.get(), &status), 0);
    EXPECT_FALSE(removeTree(base.get(), "long", top, static_cast<uint64_t>(status.st_dev)));
}

TEST_F(DeletionEngineTest, CancellingInsideTheThirdOfFiveFinishesItAndSkipsTheRest) {
    std::vector<CleanupItem> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(itemAt(dir.writeFile("five/item" + std::to_string(i), std::string(100 - i, 'x'))));
        items.back().measurement.allocated = 1000 - i; // keeps the given order in the plan
    }
    const CleanupPlan plan(items);
    DeletionEngine e = engine();
    fake->onCall = [&](size_t number) {
        if (number == 3) e.cancel();
    };
    const DeletionReport report =
        e.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    ASSERT_EQ(report.records.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(report.records[i].path, items[i].path);
        EXPECT_EQ(report.records[i].status, i < 3 ? DeletionStatus::movedToTrash : DeletionStatus::skipped);
        if (i >= 3) {
            EXPECT_EQ(report.records[i].detail, L("Cancelled before this item."));
        }
    }
    EXPECT_EQ(fake->calls().size(), 3u);
    EXPECT_EQ(e.completed(), 5);
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.freeBefore && report.freeAfter);
    EXPECT_LE(report.started, report.finished);
    EXPECT_EQ(report.id.size(), 36u);

    // The engine serves one run: a second run continues the count and skips everything.
    const DeletionReport again =
        e.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    EXPECT_EQ(again.count(DeletionStatus::skipped), 5);
    EXPECT_EQ(e.completed(), 10);
    EXPECT_NE(again.id, report.id);
}

// Nothing moves without its record: each item is noted before it moves, with the slot it moves
// to, and kept once done. When either cannot be written (a full disk) the run stops before its
// next item and its records say why; an item whose note failed stays where it is.
TEST_F(DeletionEngineTest, ARunWhoseRecordCannotBeWrittenStopsBeforeItsNextItem) {
    struct Case {
        const char* name;
        size_t failingNote;   ///< the note that cannot be written (1-based), or 0
        size_t failingRecord; ///< the record that cannot be kept (1-based), or 0
        size_t moved;         ///< items that reach the Trash
    };
    const Case cases[] = {
        {"every note and record written", 0, 0, 5},
        {"the second record not written", 0, 2, 2},
        {"the second note not written", 2, 0, 1},
    };
    const std::string why = "The record of this session cannot be kept: No space left on device.";
    for (const Case& c : cases) {
        fake = std::make_shared<FakeTrasher>();
        std::vector<CleanupItem> items;
        for (int i = 0; i < 5; ++i) {
            items.push_back(itemAt(
                dir.writeFile(std::string(c.name) + "/item" + std::to_string(i), std::string(100 - i, 'x'))));
            items.back().measurement.allocated = 1000 - i; // keeps the given order in the plan
        }
        const CleanupPlan plan(items);
        std::vector<DeletionRecord> notes;
        size_t records = 0;
        RunRecord record;
        record.noteMove = [&](const DeletionReport& sofar, const DeletionRecord& pending,
                              const TrashVolume&) {
            EXPECT_EQ(sofar.records.size(), notes.size()) << c.name;
            notes.push_back(pending);
            return notes.size() != c.failingNote;
        };
        record.keep = [&](const DeletionReport&) { return ++records != c.failingRecord; };
        record.failure = [&] { return std::optional(why); };
        DeletionEngine e = engine();
        e.observe(record);
        const DeletionReport report =
            e.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
        ASSERT_EQ(report.records.size(), 5u) << c.name;
        EXPECT_EQ(report.count(DeletionStatus::movedToTrash), int64_t(c.moved)) << c.name;
        EXPECT_EQ(report.cancelled, c.moved < 5) << c.name;
        EXPECT_EQ(records, 5u) << c.name;
        for (size_t i = 0; i < c.moved; ++i) {
            ASSERT_LT(i, notes.size()) << c.name;
            EXPECT_EQ(notes[i].path, items[i].path) << c.name;
            EXPECT_EQ(notes[i].status, DeletionStatus::movedToTrash) << c.name;
            EXPECT_EQ(notes[i].trashPath, report.records[i].trashPath) << c.name;
            EXPECT_EQ(notes[i].trashIdentity->inode, items[i].measurement.fileID) << c.name;
        }
        for (size_t i = c.moved; i < 5; ++i) {
            EXPECT_EQ(report.records[i].status, DeletionStatus::skipped) << c.name << " " << i;
            EXPECT_EQ(report.records[i].detail, L("Stopped before this item: %@", why)) << c.name << " " << i;
        }
        // Items after the stop never reach the trasher; one whose note failed was handed back.
        EXPECT_EQ(fake->calls().size(), c.moved + (c.failingNote ? 1 : 0)) << c.name;
    }
}

TEST_F(DeletionEngineTest, AnEmptyPlanGivesAnEmptyReport) {
    DeletionEngine e = engine();
    const DeletionReport report =
        e.execute(CleanupPlan(), CleanupAuthorization(CleanupPlan(), false), DeletionMode::permanent, {});
    EXPECT_TRUE(report.records.empty());
    EXPECT_FALSE(report.freeBefore);
    EXPECT_FALSE(report.freeAfter);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.mode, DeletionMode::permanent);
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(DeletionEngineTest, AnUnreportedLocationIsSaidSo) {
    fake->reportsLocation = false;
    const CleanupPlan plan({itemAt(dir.writeFile("x/file", "x"))});
    const DeletionReport report =
        engine().execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0].status, DeletionStatus::movedToTrash);
    EXPECT_FALSE(report.records[0].trashPath);
    EXPECT_EQ(report.records[0].detail, L("Moved to the Trash; its new location was not reported."));
    EXPECT_TRUE(report.restorable().empty());
}

TEST_F(DeletionEngineTest, FreeSpaceAndDatesComeFromTheEnvironment) {
    std::vector<std::string> asked;
    std::vector<int64_t> space{4'000, 1'000};
    const Date first = Date(std::chrono::seconds(1'700'000'000)) + std::chrono::nanoseconds(1'234'567);
    std::vector<Date> clock{first + std::chrono::seconds(5), first};
    const auto environmentFor = [&] {
        return DeletionEnvironment{
            .freeSpace = [&](const std::string& folder) -> std::optional<int64_t> {
                asked.push_back(folder);
                const int64_t value = space.back();
                space.pop_back();
                return value;
            },
            .now =
                [&] {
                    const Date value = clock.back();
                    clock.pop_back();
                    return value;
                },
        };
    };
    const CleanupPlan plan(
        {itemAt(dir.writeFile("vol/a/file", "x")), itemAt(dir.writeFile("vol/b/file", "y"))});
    DeletionEngine e(SafetyPolicy(home), fake, environmentFor());
    const DeletionReport report =
        e.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    EXPECT_EQ(report.freeBefore, 1'000);
    EXPECT_EQ(report.freeAfter, 4'000);
    // Both readings ask for the first item's folder.
    const std::string folder = dir / (plan.items().front().path.ends_with("a/file") ? "vol/a" : "vol/b");
    EXPECT_EQ(asked, (std::vector<std::string>{folder, folder}));
    // Dates keep the microseconds a stored report keeps.
    EXPECT_EQ(report.started, Date(std::chrono::seconds(1'700'000'000)) + std::chrono::microseconds(1'234));
    EXPECT_EQ(report.finished, report.started + std::chrono::seconds(5));

    // An empty plan asks for no free space.
    asked.clear();
    clock = {first, first};
    DeletionEngine idle(SafetyPolicy(home), fake, environmentFor());
    const DeletionReport empty = idle.execute(CleanupPlan(), CleanupAuthorization(CleanupPlan(), false),
                                              DeletionMode::moveToTrash, {});
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(empty.freeBefore);
}

TEST_F(DeletionEngineTest, ManyThreadsPollAndCancelWhileARunGoesOn) {
    std::vector<CleanupItem> items;
    for (int i = 0; i < 200; ++i) items.push_back(itemAt(dir.writeFile("many/" + std::to_string(i), "x")));
    const CleanupPlan plan(items);
    DeletionEngine e = engine();
    std::atomic<bool> running{true};
    std::atomic<bool> cancelSent{false};
    // The 101st item waits for the poller's cancel, so the run is cancelled half-way on any machine.
    fake->onCall = [&](size_t number) {
        if (number == 101)
            while (!cancelSent) std::this_thread::yield();
    };
    std::thread poller([&] {
        int64_t last = 0;
        while (running) {
            const int64_t now = e.completed();
            EXPECT_GE(now, last);
            last = now;
            if (now >= 100 && !cancelSent) {
                e.cancel();
                cancelSent = true;
            }
        }
    });
    const DeletionReport report =
        e.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    running = false;
    poller.join();
    EXPECT_EQ(report.records.size(), 200u);
    EXPECT_EQ(e.completed(), 200);
    EXPECT_TRUE(report.cancelled);
    // Item 101 is skipped when the cancel lands before its checks, else finished.
    EXPECT_GE(report.count(DeletionStatus::skipped), 99);
    EXPECT_LE(report.count(DeletionStatus::skipped), 100);
}

} // namespace
} // namespace pelx

namespace pelx {
namespace {

TEST(DeletionTextsTest, TheEnglishTableGivesLinuxWording) {
    for (const char* key :
         {"Permission denied by macOS.",
          "This volume has no Trash. Remove the item in Finder if you accept permanent deletion.",
          "Part of macOS or of a system-managed area."}) {
        const std::string text = L(key);
        EXPECT_EQ(text.find("macOS"), std::string::npos) << text;
        EXPECT_EQ(text.find("Finder"), std::string::npos) << text;
    }
}

} // namespace
} // namespace pelx
