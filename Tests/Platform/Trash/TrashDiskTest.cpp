// A disk known again wherever it is mounted: the settle of a killed move and Put Back find the
// noted disk by its identity, and where it carries none, by the entry its run wrote. Real
// loop-backed disks in a private mount namespace, made once for the suite.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"
#include "Support/FileChecks.h"
#include "Support/LoopDisk.h"
#include "Support/PrivateMounts.h"
#include "Support/RefusedSystemCall.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

namespace fs = std::filesystem;
using test::contentsOf;
using test::exists;
using test::identity;
using Kind = Trash::Settlement::Kind;

/// Ends a move at a step, as a kill there would.
struct Ended {};

class TrashDiskTest : public ::testing::Test {
protected:
    static constexpr const char* sharedUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

    static void SetUpTestSuite() {
        root = std::make_unique<test::TempDir>();
        mounts = std::make_unique<test::PrivateMounts>();
        ext4 = std::make_unique<test::LoopDisk>(
            std::vector<std::string>{"mkfs.ext4", "-q", "-F", "-U", sharedUuid}, 16 << 20);
        twin = std::make_unique<test::LoopDisk>(
            std::vector<std::string>{"mkfs.ext4", "-q", "-F", "-U", sharedUuid}, 16 << 20);
        // xfs makes its file system id from the device number: without udev's links, nothing names it.
        xfs = std::make_unique<test::LoopDisk>(std::vector<std::string>{"mkfs.xfs", "-q", "-f"}, 300 << 20);
    }
    static void TearDownTestSuite() {
        mounts.reset();
        xfs.reset();
        twin.reset();
        ext4.reset();
        root.reset();
    }

    static inline std::unique_ptr<test::TempDir> root;
    static inline std::unique_ptr<test::PrivateMounts> mounts;
    static inline std::unique_ptr<test::LoopDisk> ext4, twin, xfs;

    /// Where the disks are mounted: the place a disk was first mounted at, left behind after a
    /// crash, and the next one the system takes.
    std::string stick = root->makeDir("media/u/STICK");
    std::string stick1 = root->makeDir("media/u/STICK1");

    /// The places asked: the test's own mounts; udev's links made by `nameBy`, none otherwise.
    platform::PlaceResolver::Sources sources{.devDiskRoot = *root / "dev/disk"};

    void TearDown() override {
        for (const std::string& place : mounted) (void)mounts->unmount(place);
        fs::remove_all(*root / "dev/disk");
    }

    /// Mounts `disk` (of kind `type`) at `place` until the test ends; why not, when it cannot be.
    std::optional<std::string> mount(const test::LoopDisk& disk, const char* type, const std::string& place) {
        if (!disk.unavailable().empty()) return disk.unavailable();
        if (auto why = mounts->mount(disk.device().c_str(), place, type, 0)) return why;
        mounted.push_back(place);
        return std::nullopt;
    }
    void unmount(const std::string& place) {
        ASSERT_EQ(mounts->unmount(place), std::nullopt);
        std::erase(mounted, place);
    }
    /// udev's link naming `disk` by `uuid`.
    void nameBy(const test::LoopDisk& disk, const std::string& uuid) {
        fs::remove_all(*root / "dev/disk");
        fs::create_directories(*root / "dev/disk/by-uuid");
        fs::create_symlink(disk.device(), *root / ("dev/disk/by-uuid/" + uuid));
    }

    /// The Trash of the volumes mounted at the stick's places, looked at through `sources`.
    Trash trash() const {
        return Trash(
            *root / "home/Trash",
            [this] {
                return std::vector<std::string>{stick, stick1};
            },
            ::getuid(), sources);
    }
    static std::string trashOf(const std::string& top) {
        return top + "/.Trash-" + std::to_string(::getuid());
    }
    static std::string slotOf(const std::string& top, const std::string& name) {
        return trashOf(top) + "/files/" + name;
    }
    static std::string entryOf(const std::string& top, const std::string& name) {
        return trashOf(top) + "/info/" + name + ".trashinfo";
    }

    /// Writes the item `top/dir/name` and moves it into the Trash, noted as a run notes it. The run
    /// ends where `end` throws `Ended` (a step of the move), or before anything of the slot is made
    /// when `moves` is false.
    Trash::NotedMove noted(const std::string& top, const std::string& name, bool moves = true,
                           const Trash::StepDone& end = {}) {
        const std::string item = top + "/dir/" + name;
        fs::create_directories(top + "/dir");
        std::ofstream(item) << "item " << name;
        Trash::NotedMove note;
        note.file = {identity(item).inode, birthTimeAt(AT_FDCWD, item.c_str()), {}};
        try {
            (void)trash().moveToTrash(
                item, identity(item),
                [&](const std::string& location, const TrashVolume& volume, const std::string& deleted) {
                    note = {location, item, {note.file.inode, note.file.born, deleted}, volume};
                    return moves;
                },
                end);
        } catch (const Ended&) {
        }
        EXPECT_TRUE(note.volume);
        return note;
    }

    Trash::Settlement settle(const Trash::NotedMove& note) {
        platform::PlaceResolver places(sources);
        return Trash::settleMove(note, places);
    }
    Trash::PutBackStatus putBack(const Trash::NotedMove& note) {
        platform::PlaceResolver places(sources);
        return Trash::putBack(note, places).status;
    }

    std::vector<std::string> mounted;
};

// Where neither the note nor the disk carries a UUID (no udev links; xfs makes its id from the
// device number), the slot proves the disk: the entry the run wrote (its path and date), with the
// noted file where one is filed. Another entry disproves it; a slot with nothing of the run proves
// nothing, and the item's own place says whether it never moved. A real xfs disk with the same
// device at the same place, each run ended at one step.
TEST_F(TrashDiskTest, ADiskWithoutUuidIsKnownByTheEntryItsRunWrote) {
    if (const auto why = mount(*xfs, "xfs", stick)) GTEST_SKIP() << *why;
    const auto endAt = [](Trash::Step at) {
        return [at](Trash::Step step, const std::string&) {
            if (step == at) throw Ended{};
        };
    };
    const auto rewrite = [&](const std::string& name, const std::string& contents) {
        std::ofstream(entryOf(stick, name), std::ios::trunc) << contents;
    };
    struct Case {
        const char* name;
        bool moves;
        Trash::StepDone end;
        std::function<void(const std::string& name)> afterwards;
        Kind kind;
        bool itemLeft;
        bool entryLeft;
        bool unrecognised = false;
    };
    const std::vector<Case> cases{
        {"moved", true, {}, {}, Kind::moved, false, true},
        {"ended with its entry written",
         true,
         endAt(Trash::Step::infoWritten),
         {},
         Kind::neverMoved,
         true,
         false},
        // A power cut once the entry's name, not yet its text, was on the disk: the noted file
        // itself says, and its entry is written again so that it can be put back.
        {"moved, its entry's text lost",
         true,
         {},
         [&](const std::string& name) { rewrite(name, ""); },
         Kind::moved,
         false,
         true},
        // Nothing of the run in the slot: the noted file at its place says it never moved.
        {"ended after the note", false, {}, {}, Kind::neverMoved, true, false},
        {"ended after the note, the item gone since",
         false,
         {},
         [&](const std::string& name) { fs::remove(stick + "/dir/" + name); },
         Kind::waiting,
         false,
         false,
         true},
        {"another's entry in the slot",
         false,
         {},
         [&](const std::string& name) {
             rewrite(name, TrashInfo::contents("elsewhere/" + name, std::chrono::system_clock::now()));
         },
         Kind::waiting,
         true,
         true},
        // The same item trashed at another time (another disk made alike, or long before).
        {"the item's entry of another date, its file filed",
         true,
         {},
         [&](const std::string& name) {
             rewrite(name, TrashInfo::contents("dir/" + name,
                                               std::chrono::system_clock::now() - std::chrono::hours(30)));
         },
         Kind::waiting,
         false,
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "x" + std::to_string(n++);
        const Trash::NotedMove note = noted(stick, name, c.moves, c.end);
        ASSERT_EQ(note.volume->uuid, std::nullopt);
        if (c.afterwards) c.afterwards(name);
        const Trash::Settlement settled = settle(note);
        EXPECT_EQ(settled.kind, c.kind);
        EXPECT_EQ(settled.unrecognised, c.unrecognised);
        EXPECT_EQ(exists(stick + "/dir/" + name), c.itemLeft);
        EXPECT_EQ(exists(entryOf(stick, name)), c.entryLeft);
        if (c.kind == Kind::moved) {
            EXPECT_EQ(putBack(note), Trash::PutBackStatus::restored);
        }
    }
}

// A run ended between reserving its entry and writing it (where the entry cannot be made unnamed
// and linked in) leaves an empty entry; on a disk without UUID it proves nothing, and stayed for
// good while the note waited. The item's own place says it never moved: the empty entry goes.
TEST_F(TrashDiskTest, AnEmptyEntryOnADiskWithoutUuidGoesOnceTheItemIsFoundInPlace) {
    if (const auto why = mount(*xfs, "xfs", stick)) GTEST_SKIP() << *why;
    Trash::NotedMove note;
    bool reserved = false;
    // Linking refused on this thread alone: the entry's name is reserved, then written.
    std::thread run([&] {
        if (!test::refuseOnThisThread(SYS_linkat, EPERM)) return;
        note = noted(stick, "reserved", true, [&](Trash::Step step, const std::string& location) {
            const std::string entry = entryOf(stick, fs::path(location).filename().string());
            std::error_code error;
            if (step == Trash::Step::infoMade && fs::file_size(entry, error) == 0 && !error) {
                reserved = true;
                throw Ended{};
            }
        });
    });
    run.join();
    if (!reserved) GTEST_SKIP() << "linking cannot be refused here";
    ASSERT_EQ(contentsOf(entryOf(stick, "reserved")), "");
    EXPECT_EQ(settle(note).kind, Kind::neverMoved);
    EXPECT_FALSE(exists(entryOf(stick, "reserved")));
    EXPECT_EQ(contentsOf(stick + "/dir/reserved"), "item reserved");
}

// Where /proc cannot be reached (a container without it), an entry made unnamed is linked in by
// its descriptor where the process may: its name is never reserved empty first, so a run ended
// at any step leaves no empty entry. /proc covered on a thread of its own.
TEST_F(TrashDiskTest, AnEntryMadeUnnamedIsLinkedInWithoutProc) {
    if (::geteuid() != 0) GTEST_SKIP() << "linking by descriptor needs privileges";
    if (const auto why = mount(*xfs, "xfs", stick)) GTEST_SKIP() << *why;
    std::string skipped;
    int reserved = 0;
    Trash::Move moved;
    std::thread run([&] {
        test::PrivateMounts covered;
        if (const auto why = covered.mount("tmpfs", "/proc", "tmpfs", 0)) {
            skipped = *why;
            return;
        }
        fs::create_directories(stick + "/dir");
        const std::string item = stick + "/dir/unnamed";
        std::ofstream(item) << "item";
        moved = trash().moveToTrash(item, identity(item), {}, [&](Trash::Step step, const std::string&) {
            if (step == Trash::Step::infoMade && exists(entryOf(stick, "unnamed"))) ++reserved;
        });
    });
    run.join();
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    EXPECT_EQ(moved.location, slotOf(stick, "unnamed"));
    EXPECT_EQ(reserved, 0);
    EXPECT_NE(contentsOf(entryOf(stick, "unnamed")), "");
}

// Two disks with one UUID (a cloned stick, or two made alike): the second at the first's place,
// whose slot holds its own entry for the item's path written at another time and its own file,
// is not the noted disk, though its UUID and id are the noted ones. The note waits, the other
// disk is left alone, and it settles once the noted disk is back.
TEST_F(TrashDiskTest, ADiskWithTheNotedUuidWhoseSlotHoldsAnotherEntryIsNotTheNotedDisk) {
    if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
    nameBy(*ext4, sharedUuid);
    const Trash::NotedMove note = noted(stick, "twin");
    ASSERT_EQ(note.volume->uuid, sharedUuid);
    unmount(stick);
    if (const auto why = mount(*twin, "ext4", stick)) GTEST_SKIP() << *why;
    nameBy(*twin, sharedUuid);
    // The twin's own trashed item under the same name, a day before.
    fs::create_directories(trashOf(stick) + "/files");
    fs::create_directories(trashOf(stick) + "/info");
    std::ofstream(slotOf(stick, "twin")) << "the twin's";
    const std::string twinsEntry =
        TrashInfo::contents("dir/twin", std::chrono::system_clock::now() - std::chrono::hours(24));
    std::ofstream(entryOf(stick, "twin")) << twinsEntry;
    EXPECT_EQ(settle(note).kind, Kind::waiting);
    EXPECT_EQ(putBack(note), Trash::PutBackStatus::notInTrash);
    EXPECT_EQ(contentsOf(slotOf(stick, "twin")), "the twin's");
    EXPECT_EQ(contentsOf(entryOf(stick, "twin")), twinsEntry);
    EXPECT_FALSE(exists(stick + "/dir/twin"));
    unmount(stick);
    ASSERT_EQ(mount(*ext4, "ext4", stick), std::nullopt);
    nameBy(*ext4, sharedUuid);
    EXPECT_EQ(settle(note).kind, Kind::moved);
}

// A disk back at another mount point (its first one left behind after a crash): its Trash and the
// item's place are read against its top there, wherever the note names them, and Put Back puts
// the item back there, never into the folder left at the old place. Known by its own id (ext4)
// without udev's links, and by its UUID with them. One disk, mounted at one place then the other.
TEST_F(TrashDiskTest, ADiskBackAtAnotherMountPointIsFollowed) {
    struct Case {
        const char* name;
        bool moves;
        std::function<void()> afterwards; ///< with the disk at its new place
        Kind kind;
        bool linked = false; ///< udev names the disk
    };
    const auto trashGone = [&] { fs::remove_all(trashOf(stick1)); };
    const std::vector<Case> cases{
        {"moved", true, {}, Kind::moved},
        {"moved, named by udev", true, {}, Kind::moved, true},
        {"never moved", false, {}, Kind::neverMoved},
        {"never moved, its Trash gone", false, trashGone, Kind::neverMoved},
        {"moved, its Trash gone", true, trashGone, Kind::notFound},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
        fs::remove_all(*root / "dev/disk");
        if (c.linked) nameBy(*ext4, sharedUuid);
        const std::string name = "away" + std::to_string(n++);
        const Trash::NotedMove note = noted(stick, name, c.moves);
        EXPECT_EQ(note.volume->uuid.has_value(), c.linked);
        unmount(stick);
        ASSERT_EQ(mount(*ext4, "ext4", stick1), std::nullopt);
        if (c.afterwards) c.afterwards();
        EXPECT_EQ(settle(note).kind, c.kind);
        EXPECT_EQ(exists(stick1 + "/dir/" + name), !c.moves);
        if (c.kind == Kind::moved) {
            EXPECT_EQ(putBack(note), Trash::PutBackStatus::restored);
            EXPECT_EQ(contentsOf(stick1 + "/dir/" + name), "item " + name);
        }
        EXPECT_TRUE(fs::is_empty(stick)) << "nothing made at the old place";
        unmount(stick1);
    }
}

// An older record names no disk: it is put back at its place as before, and with its disk
// mounted elsewhere now (its old mount point left empty, or taken by another disk whose slot of
// that name holds another item) the slot there proves the disk by the noted file (inode and birth
// time; a record with neither birth time nor deletion date, by its inode beside the entry naming
// it on a disk named by its UUID): put back there, never into the old place. Where nothing there
// proves the file, the disk cannot be recognised for certain, and nothing is touched. One ext4
// disk moved from STICK to STICK1; its twin at STICK.
TEST_F(TrashDiskTest, AnOlderRecordIsPutBackWhereItsDiskIsMountedNow) {
    using Status = Trash::PutBackStatus;
    struct Case {
        const char* name;
        bool twinAtOldPlace;
        bool fileKnown; ///< the record carries the file's birth time and deletion date
        bool linked;    ///< udev names the disk where it is now
        Status status;
    };
    const std::vector<Case> cases{
        {"its old place left empty", false, true, false, Status::restored},
        {"another disk at its old place", true, true, false, Status::restored},
        {"its file unproven", false, false, false, Status::unrecognised},
        {"its file known by its inode on a disk named by its UUID", false, false, true, Status::restored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
        const std::string name = std::string("older ") + c.name;
        Trash::NotedMove note = noted(stick, name);
        note.volume.reset();
        if (!c.fileKnown) note.file = {note.file.inode, std::nullopt, std::nullopt};
        unmount(stick);
        ASSERT_EQ(mount(*ext4, "ext4", stick1), std::nullopt);
        if (c.linked) nameBy(*ext4, sharedUuid);
        if (c.twinAtOldPlace) {
            ASSERT_EQ(mount(*twin, "ext4", stick), std::nullopt);
            (void)noted(stick, name);
        }
        EXPECT_EQ(putBack(note), c.status);
        EXPECT_EQ(exists(stick1 + "/dir/" + name), c.status == Status::restored);
        EXPECT_EQ(exists(slotOf(stick1, name)), c.status != Status::restored);
        if (c.twinAtOldPlace) {
            EXPECT_TRUE(exists(slotOf(stick, name))) << "the other disk's item stays in its Trash";
            EXPECT_FALSE(exists(stick + "/dir/" + name));
            unmount(stick);
        }
        EXPECT_TRUE(fs::is_empty(stick)) << "nothing made at the old place";
        unmount(stick1);
        fs::remove_all(*root / "dev/disk");
    }
}

// A cloned stick (a byte-for-byte copy: the same UUID, ids, inodes, birth times and entries)
// holds the item as the noted disk does: nothing tells which of the two it went from, wherever
// either is mounted, for a record naming its disk or an older one naming none. Put Back says the
// disk cannot be recognised for certain and leaves both alone. The ext4 disk and its copy.
TEST_F(TrashDiskTest, AnItemHeldByTwoClonedDisksIsNotPutBack) {
    if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
    nameBy(*ext4, sharedUuid);
    Trash::NotedMove older = noted(stick, "older");
    older.volume.reset();
    const Trash::NotedMove recent = noted(stick, "recent");
    ASSERT_EQ(recent.volume->uuid, sharedUuid);
    unmount(stick);
    const test::LoopDisk clone(test::LoopDisk::CopyOf{*ext4});
    if (!clone.unavailable().empty()) GTEST_SKIP() << clone.unavailable();
    const std::string stick2 = root->makeDir("media/u/STICK2");
    struct Case {
        const char* name;
        std::string original;
        std::string copy;
    };
    const std::vector<Case> cases{
        {"the clone at the noted place", stick1, stick},
        {"the noted disk at its place", stick, stick1},
        {"both elsewhere", stick1, stick2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mount(*ext4, "ext4", c.original), std::nullopt);
        ASSERT_EQ(mount(clone, "ext4", c.copy), std::nullopt);
        for (const Trash::NotedMove* note : std::initializer_list<const Trash::NotedMove*>{&older, &recent}) {
            const std::string name = fs::path(note->trashPath).filename();
            EXPECT_EQ(putBack(*note), Trash::PutBackStatus::unrecognised) << name;
            for (const std::string& top : {c.original, c.copy}) {
                EXPECT_TRUE(exists(slotOf(top, name))) << top;
                EXPECT_FALSE(exists(top + "/dir/" + name)) << top;
            }
        }
        unmount(c.copy);
        unmount(c.original);
    }
}

// A cloned stick and its original both mounted, one of them no longer holding the item (its
// Trash emptied since the copy): both pass for the noted disk, so the other's copy is not put back
// as the item, wherever either is mounted. The ext4 disk and its copy.
TEST_F(TrashDiskTest, AnItemOneOfTwoClonedDisksHoldsIsNotPutBack) {
    if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
    nameBy(*ext4, sharedUuid);
    const Trash::NotedMove goneFromTheNoted = noted(stick, "goneFromTheNoted");
    const Trash::NotedMove goneFromTheCopy = noted(stick, "goneFromTheCopy");
    unmount(stick);
    const test::LoopDisk clone(test::LoopDisk::CopyOf{*ext4});
    if (!clone.unavailable().empty()) GTEST_SKIP() << clone.unavailable();
    struct Case {
        const char* name;
        const Trash::NotedMove* note;
        bool originalAtItsPlace;
    };
    const std::vector<Case> cases{
        {"emptied on the noted disk at its place", &goneFromTheNoted, true},
        {"emptied on the clone at the noted place", &goneFromTheCopy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = c.originalAtItsPlace ? stick : stick1;
        const std::string copy = c.originalAtItsPlace ? stick1 : stick;
        ASSERT_EQ(mount(*ext4, "ext4", original), std::nullopt);
        ASSERT_EQ(mount(clone, "ext4", copy), std::nullopt);
        const std::string name = fs::path(c.note->trashPath).filename();
        const std::string emptied = c.note == &goneFromTheNoted ? original : copy;
        const std::string holding = emptied == original ? copy : original;
        fs::remove(slotOf(emptied, name));
        fs::remove(entryOf(emptied, name));
        EXPECT_EQ(putBack(*c.note), Trash::PutBackStatus::unrecognised);
        EXPECT_TRUE(exists(slotOf(holding, name)));
        EXPECT_FALSE(exists(holding + "/dir/" + name));
        unmount(copy);
        unmount(original);
    }
}

// A disk without UUID at the noted place whose slot holds nothing of the item cannot be told from
// another disk of its kind: Put Back says so rather than that the item is no longer in the Trash.
// The same disk found there again, holding the item, is put back from. A real xfs disk without
// udev's links.
TEST_F(TrashDiskTest, PutBackFromADiskThatCannotBeProvenSaysSo) {
    if (const auto why = mount(*xfs, "xfs", stick)) GTEST_SKIP() << *why;
    const Trash::NotedMove kept = noted(stick, "kept");
    EXPECT_EQ(putBack(kept), Trash::PutBackStatus::restored);
    const Trash::NotedMove emptied = noted(stick, "emptied");
    fs::remove(slotOf(stick, "emptied"));
    fs::remove(entryOf(stick, "emptied"));
    EXPECT_EQ(putBack(emptied), Trash::PutBackStatus::unrecognised);
}

// The item's own place is read on the noted disk only: with its Trash gone, a file at the item's
// place on another file system (mounted over the item's folder) bearing the noted inode number and
// birth time is not the item. A tmpfs over the folder on the ext4 disk.
TEST_F(TrashDiskTest, TheItemsOwnPlaceIsReadOnTheNotedDiskOnly) {
    if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
    Trash::NotedMove note = noted(stick, "covered");
    fs::remove_all(trashOf(stick));
    ASSERT_EQ(mounts->mount("tmpfs", stick + "/dir", "tmpfs", 0), std::nullopt);
    mounted.insert(mounted.begin(), stick + "/dir");
    const std::string other = stick + "/dir/covered";
    std::ofstream(other) << "another file system's";
    note.file = {identity(other).inode, birthTimeAt(AT_FDCWD, other.c_str()), note.file.deleted};
    EXPECT_EQ(settle(note).kind, Kind::waiting);
}

// A disk detached during a run, after its first item moved: the next item is said to be on a disk
// gone, not gone itself, and is in place once the disk is back; one removed from a disk still
// mounted is gone.
TEST_F(TrashDiskTest, AnItemOfADiskDetachedDuringARunIsNotTakenAsGone) {
    if (const auto why = mount(*ext4, "ext4", stick)) GTEST_SKIP() << *why;
    fs::create_directories(stick + "/dir");
    const std::string first = stick + "/dir/first", second = stick + "/dir/second",
                      removed = stick + "/dir/gone";
    for (const std::string& item : {first, second, removed}) std::ofstream(item) << "x";
    const FileIdentity secondWas = identity(second), removedWas = identity(removed);
    fs::remove(removed);
    EXPECT_EQ(trash().moveToTrash(removed, removedWas).error->kind, TrashError::Kind::vanished);
    // The disk goes as the first item moves.
    const Trash::Move moved = trash().moveToTrash(
        first, identity(first), [&](const std::string&, const TrashVolume&, const std::string&) {
            EXPECT_EQ(::umount2(stick.c_str(), MNT_DETACH), 0);
            std::erase(mounted, stick);
            return true;
        });
    EXPECT_TRUE(moved.location);
    const Trash::Move next = trash().moveToTrash(second, secondWas);
    ASSERT_TRUE(next.error);
    EXPECT_EQ(next.error->kind, TrashError::Kind::diskGone);
    ASSERT_EQ(mount(*ext4, "ext4", stick), std::nullopt);
    EXPECT_EQ(identity(second), secondWas);
}

} // namespace
} // namespace pelx
