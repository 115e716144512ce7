// Settling a move to the Trash a run noted and did not live to record: decided only on what the
// Trash positively holds, and only on the file system the note names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::identity;
using Kind = Trash::Settlement::Kind;

std::string entryFor(const std::string& path) {
    return TrashInfo::contents(path, std::chrono::system_clock::now());
}

class TrashSettleMoveTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string trashFolder = dir / "data/Trash";
    Trash trash{trashFolder, {}};
    std::string original = dir / "home/a";
    std::string slot = trashFolder + "/files/a";
    std::string info = trashFolder + "/info/a.trashinfo";

    /// The note a move of the item at `original` made, the move made when `move` says so;
    /// otherwise the Trash is left with its folders and nothing in them.
    Trash::NotedMove noted(bool move) {
        dir.writeFile("home/a", "item");
        const TrashedFile file{identity(original).inode, birthTimeAt(AT_FDCWD, original.c_str()), {}};
        Trash::NotedMove note;
        const Trash::Move made = trash.moveToTrash(
            original, identity(original), [&](const std::string& location, const TrashVolume& volume) {
                note = {location, original, file, volume};
                return move;
            });
        EXPECT_EQ(made.error.has_value(), !move);
        EXPECT_EQ(note.trashPath, slot);
        return note;
    }
};

// What settling does, case by case: each check it makes decides one of them.
TEST_F(TrashSettleMoveTest, DecidesOnlyOnWhatTheTrashPositivelyHolds) {
    struct Case {
        const char* name;
        bool move;                                         ///< the item moved before the run ended
        std::function<void(Trash::NotedMove&)> afterwards; ///< what happened since
        Kind kind;
        bool itemLeft;  ///< the item is still at its original path
        bool slotHeld;  ///< the slot still holds something
        bool entryLeft; ///< the slot's info file is still there
    };
    // Made beside and renamed over: a new file with an inode of its own.
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path + ".new") << text;
        std::filesystem::rename(path + ".new", path);
    };
    const std::vector<Case> cases{
        {"moved", true, {}, Kind::moved, false, true, true},
        // An entry that names nothing takes no record away from the item the slot holds.
        {"moved, its entry damaged", true,
         [&](Trash::NotedMove&) { write(info, "[Trash Info]\nPath=%zz\n"); }, Kind::moved, false, true, true},
        // The slot holds the same file.
        {"another file in the slot", true, [&](Trash::NotedMove&) { write(slot, "another"); },
         Kind::neverMoved, false, true, true},
        // A hard link of the item trashed earlier: the same file under another item's entry.
        {"the same file under another's entry", true,
         [&](Trash::NotedMove&) { write(info, entryFor("/elsewhere/a")); }, Kind::neverMoved, false, true,
         true},
        {"never moved, its entry left", false, [&](Trash::NotedMove&) { write(info, entryFor(original)); },
         Kind::neverMoved, true, false, false},
        // The info file still names the item.
        {"never moved, another's entry", false,
         [&](Trash::NotedMove&) { write(info, entryFor("/elsewhere/a")); }, Kind::neverMoved, true, false,
         true},
        {"never moved, no entry", false, {}, Kind::neverMoved, true, false, false},
        {"the Trash is gone", false, [&](Trash::NotedMove&) { std::filesystem::remove_all(trashFolder); },
         Kind::waiting, true, false, false},
        {"files/ is gone", false,
         [&](Trash::NotedMove&) {
             write(info, entryFor(original));
             std::filesystem::remove(trashFolder + "/files");
         },
         Kind::waiting, true, false, true},
        {"the entry cannot be read", true,
         [&](Trash::NotedMove&) {
             std::filesystem::remove(info);
             std::filesystem::create_directory(info);
         },
         Kind::waiting, false, true, true},
        // The file system the note names: another one at the place is not the Trash it names.
        {"another file system at the place", false,
         [&](Trash::NotedMove& note) {
             write(info, entryFor(original));
             ++note.volume->device;
             note.volume->fileSystem = 0;
         },
         Kind::waiting, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "home");
        Trash::NotedMove note = noted(c.move);
        if (c.afterwards) c.afterwards(note);
        platform::PlaceResolver places;
        const Trash::Settlement settled = Trash::settleMove(note, places);
        EXPECT_EQ(settled.kind, c.kind);
        EXPECT_EQ(settled.trashed.has_value(), c.kind == Kind::moved);
        if (settled.trashed) {
            EXPECT_EQ(settled.trashed->inode, note.file.inode);
            EXPECT_TRUE(settled.trashed->born || settled.trashed->deleted);
        }
        EXPECT_EQ(exists(original), c.itemLeft);
        EXPECT_EQ(exists(slot), c.slotHeld);
        EXPECT_EQ(exists(info), c.entryLeft);
    }
}

// A file that took the slot and the item's freed inode number was born later: it is not the item.
TEST_F(TrashSettleMoveTest, AFileBornLaterUnderTheItemsInodeIsNotTheItem) {
    Trash::NotedMove note = noted(true);
    if (!note.file.born) GTEST_SKIP() << "the file system here reports no birth times";
    *note.file.born -= 1;
    platform::PlaceResolver places;
    EXPECT_EQ(Trash::settleMove(note, places).kind, Kind::neverMoved);
    EXPECT_TRUE(exists(slot));
    EXPECT_TRUE(exists(info));
}

// A disk that comes back under another device number (another device node) is the file system
// the note names when the file system reports an id of its own.
TEST_F(TrashSettleMoveTest, ADiskBackUnderAnotherDeviceNumberIsKnownByItsFileSystemId) {
    Trash::NotedMove note = noted(true);
    if (note.volume->fileSystem == 0) GTEST_SKIP() << "the file system here reports no id";
    ++note.volume->device;
    platform::PlaceResolver places;
    EXPECT_EQ(Trash::settleMove(note, places).kind, Kind::moved);
}

// The Trash is asked through the place resolver: on a mount that does not answer, nothing is
// looked at and the note waits.
TEST_F(TrashSettleMoveTest, ATrashThatDoesNotAnswerIsNotWaitedOn) {
    Trash::NotedMove note = noted(false);
    std::ofstream(info) << entryFor(original);
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dir.path() +
                                             "/data rw - fuse.sshfs me@host: rw\n");
    std::vector<std::string> asked;
    platform::PlaceResolver places({
        .procRoot = dir / "proc",
        .space = [&](const std::string& mountPoint) -> std::optional<FileSystemSpace> {
            asked.push_back(mountPoint);
            return std::nullopt;
        },
        .timeout = std::chrono::seconds(60),
    });
    EXPECT_EQ(Trash::settleMove(note, places).kind, Kind::waiting);
    EXPECT_EQ(asked, std::vector<std::string>{dir / "data"});
    EXPECT_TRUE(exists(info));
}

// A `files/` folder that cannot be read says nothing of the slot: the entry of an item that is in
// it stays, and the note waits (run unprivileged, where permissions apply).
TEST_F(TrashSettleMoveTest, AnUnreadableFilesFolderKeepsTheEntryAndTheNote) {
    const Trash::NotedMove note = noted(true);
    test::giveToUnprivileged(dir / "data");
    test::allowSearchUpTo(trashFolder);
    ASSERT_EQ(::chmod((trashFolder + "/files").c_str(), 0), 0);
    const std::string failure = test::runUnprivileged([&]() -> std::string {
        platform::PlaceResolver places;
        if (Trash::settleMove(note, places).kind != Kind::waiting) return "settled";
        return exists(info) ? "" : "its entry went";
    });
    EXPECT_EQ(failure, "");
    ASSERT_EQ(::chmod((trashFolder + "/files").c_str(), 0700), 0);
    EXPECT_EQ(contentsOf(slot), "item");
}

// The item is noted before each slot it tries and before anything of the slot is made: a slot
// seen taken is passed over unnoted, one taken between the note and the reservation is noted and
// passed over, and a note that cannot be written leaves nothing in the Trash.
TEST_F(TrashSettleMoveTest, EachSlotTriedIsNotedBeforeItIsReserved) {
    dir.writeFile("earlier/a", "earlier");
    ASSERT_TRUE(trash.moveToTrash(dir / "earlier/a", identity(dir / "earlier/a")).location);
    dir.writeFile("home/a", "item");
    const std::string othersEntry = entryFor("/elsewhere/a");
    std::vector<std::string> notes;
    const Trash::Move move =
        trash.moveToTrash(original, identity(original), [&](const std::string& location, const TrashVolume&) {
            EXPECT_FALSE(exists(trashFolder + "/info/" + std::filesystem::path(location).filename().string() +
                                ".trashinfo"));
            notes.push_back(location);
            // Another program takes the first slot noted.
            if (notes.size() == 1) std::ofstream(trashFolder + "/info/a.2.trashinfo") << othersEntry;
            return true;
        });
    EXPECT_EQ(notes, (std::vector<std::string>{slot + ".2", slot + ".3"}));
    EXPECT_EQ(move.location, slot + ".3");
    EXPECT_EQ(contentsOf(trashFolder + "/info/a.2.trashinfo"), othersEntry);

    dir.writeFile("home/b", "b");
    const Trash::Move refused =
        trash.moveToTrash(dir / "home/b", identity(dir / "home/b"),
                          [](const std::string&, const TrashVolume&) { return false; });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ECANCELED);
    EXPECT_TRUE(exists(dir / "home/b"));
    EXPECT_FALSE(exists(trashFolder + "/info/b.trashinfo"));
}

} // namespace
} // namespace pelx
