// Settling a move to the Trash a run noted and did not live to record: decided only on what the
// Trash positively holds, and only on the file system the note names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "Platform/Files/BirthTime.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Trash/Trash.h"
#include "Platform/Trash/TrashInfo.h"
#include "Support/BlockNode.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FileChecks.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::identity;
using Kind = Trash::Settlement::Kind;

// `f_type` of every FUSE file system.
constexpr int64_t fuseType = 0x65735546;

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

    /// The note a move of the item at `original` made through `through`, the move made when
    /// `move` says so; otherwise the Trash is left with its folders and nothing in them.
    Trash::NotedMove noted(bool move, const Trash& through) {
        dir.writeFile("home/a", "item");
        const TrashedFile file{identity(original).inode, birthTimeAt(AT_FDCWD, original.c_str()), {}};
        Trash::NotedMove note;
        const Trash::Move made = through.moveToTrash(
            original, identity(original),
            [&](const std::string& location, const TrashVolume& volume, const std::string& deleted) {
                note = {location, original, {file.inode, file.born, deleted}, volume};
                return move;
            });
        EXPECT_EQ(made.error.has_value(), !move);
        EXPECT_EQ(note.trashPath, slot);
        return note;
    }
    Trash::NotedMove noted(bool move) { return noted(move, trash); }

    /// Makes the mount table say the test's folder is a disk of `kind` made from a device node
    /// (`dev/sdz1`) that stands for it, numbered as the folder's file system; why not, when no node
    /// can be made here.
    std::optional<std::string> mountHereAs(const std::string& kind) {
        struct stat folder {};
        if (::stat(dir.path().c_str(), &folder) != 0) return "the test's folder cannot be examined";
        if (auto why = test::makeBlockNode(dir / "dev/sdz1", folder.st_dev)) return why;
        dir.writeFile("proc/self/mountinfo", "1 0 " + std::to_string(major(folder.st_dev)) + ":" +
                                                 std::to_string(minor(folder.st_dev)) + " / " + dir.path() +
                                                 " rw - " + kind + " " + (dir / "dev/sdz1") + " rw\n");
        return std::nullopt;
    }

    /// A move through `disk`, the disk `mountHereAs` made, named by udev as `uuid` when it moves.
    Trash::NotedMove notedOnDisk(const Trash& disk, const std::string& uuid) {
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "home");
        std::filesystem::remove_all(dir / "dev/disk");
        dir.makeDir("dev/disk/by-uuid");
        std::filesystem::create_symlink("../../sdz1", dir / ("dev/disk/by-uuid/" + uuid));
        return noted(true, disk);
    }

    /// What settling a note whose Trash is gone gives where the temporary folder's file system is
    /// known again for certain: elsewhere (tmpfs, overlay, a disk without udev's links) it waits.
    Kind withTrashGone(Kind kind) {
        platform::PlaceResolver places;
        const OwnedDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::optional<TrashVolume> volume = TrashVolume::of(folder.get(), places);
        return volume && volume->isSameForCertain(*volume) ? kind : Kind::waiting;
    }
};

// What settling does, case by case: each check it makes decides one of them.
TEST_F(TrashSettleMoveTest, DecidesOnlyOnWhatTheTrashPositivelyHolds) {
    struct Case {
        const char* name;
        bool move;                                         ///< the item moved before the run ended
        std::function<void(Trash::NotedMove&)> afterwards; ///< what happened since
        Kind kind;
        bool itemLeft;           ///< the item is still at its original path
        bool slotHeld;           ///< the slot still holds something
        bool entryLeft;          ///< the slot's info file is still there
        bool byIdentity = false; ///< the Trash is gone: settled as `withTrashGone` says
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
        // An older note, or a file system that reports none: the inode alone tells.
        {"another file in the slot of a note without a birth time", true,
         [&](Trash::NotedMove& note) {
             note.file.born.reset();
             write(slot, "another");
         },
         Kind::neverMoved, false, true, true},
        // Another item's entry in the slot (a hard link of the item trashed earlier, a clone of the
        // disk, another program that took the slot): nothing says this is the noted disk's.
        {"the same file under another's entry", true,
         [&](Trash::NotedMove&) { write(info, entryFor("/elsewhere/a")); }, Kind::waiting, false, true, true},
        {"never moved, its entry left", false, [&](Trash::NotedMove&) { write(info, entryFor(original)); },
         Kind::neverMoved, true, false, false},
        {"never moved, another's entry", false,
         [&](Trash::NotedMove&) { write(info, entryFor("/elsewhere/a")); }, Kind::waiting, true, false, true},
        {"never moved, no entry", false, {}, Kind::neverMoved, true, false, false},
        // A run ended between reserving the entry and writing it.
        {"never moved, an empty entry", false, [&](Trash::NotedMove&) { write(info, ""); }, Kind::neverMoved,
         true, false, false},
        // The Trash cannot say, its file system still mounted: the item's own place does.
        {"the Trash is gone, the item in place", false,
         [&](Trash::NotedMove&) { std::filesystem::remove_all(trashFolder); }, Kind::neverMoved, true, false,
         false, true},
        {"the Trash is gone with the item", true,
         [&](Trash::NotedMove&) { std::filesystem::remove_all(trashFolder); }, Kind::notFound, false, false,
         false, true},
        {"the Trash is gone, another file at the item's place", true,
         [&](Trash::NotedMove&) {
             std::filesystem::remove_all(trashFolder);
             write(original, "another");
         },
         Kind::notFound, true, false, false, true},
        {"files/ is gone, the item in place", false,
         [&](Trash::NotedMove&) {
             write(info, entryFor(original));
             std::filesystem::remove(trashFolder + "/files");
         },
         Kind::neverMoved, true, false, true, true},
        {"the entry cannot be read", true,
         [&](Trash::NotedMove&) {
             std::filesystem::remove(info);
             std::filesystem::create_directory(info);
         },
         Kind::waiting, false, true, true},
        // The file system the note names: another one at the place is not the Trash it names,
        // whatever its slot holds.
        {"another file system at the place", false,
         [&](Trash::NotedMove& note) {
             write(info, entryFor(original));
             ++note.volume->device;
             note.volume->fileSystem = 0;
             note.volume->type = fuseType;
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
        const Kind kind = c.byIdentity ? withTrashGone(c.kind) : c.kind;
        EXPECT_EQ(settled.kind, kind);
        EXPECT_EQ(settled.trashed.has_value(), kind == Kind::moved || kind == Kind::notFound);
        if (settled.trashed) {
            EXPECT_EQ(settled.trashed->inode, note.file.inode);
            EXPECT_TRUE(settled.trashed->born || settled.trashed->deleted);
        }
        EXPECT_EQ(exists(original), c.itemLeft);
        EXPECT_EQ(exists(slot), c.slotHeld);
        EXPECT_EQ(exists(info), c.entryLeft);
    }
}

// A file born later under the item's inode number (a freed number goes to the next new file) is
// not the item: not in the slot, nor, once the Trash is gone, at the item's original place.
TEST_F(TrashSettleMoveTest, AFileBornLaterUnderTheItemsInodeIsNotTheItem) {
    struct Case {
        const char* name;
        bool move;      ///< the item moved before the run ended
        bool trashGone; ///< the Trash folder was removed since
        Kind kind;
    };
    const Case cases[] = {
        {"in the slot", true, false, Kind::neverMoved},
        {"at the item's place, the Trash gone", false, true, Kind::notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "home");
        Trash::NotedMove note = noted(c.move);
        if (!note.file.born) GTEST_SKIP() << "the file system here reports no birth times";
        *note.file.born -= 1;
        if (c.trashGone) std::filesystem::remove_all(trashFolder);
        platform::PlaceResolver places;
        EXPECT_EQ(Trash::settleMove(note, places).kind, c.trashGone ? withTrashGone(c.kind) : c.kind);
        EXPECT_EQ(exists(slot), c.move);
        EXPECT_EQ(exists(info), c.move);
        EXPECT_EQ(exists(original), !c.move);
    }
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

// The same file system: of the same type, and by UUID where both carry one, else by device number
// or file system id.
TEST(TrashVolumeTest, IsTheSameFileSystemByUuidWhereBothCarryOne) {
    const auto now = [](uint64_t device, uint64_t fileSystem, std::optional<std::string> uuid,
                        int64_t type = fuseType) {
        return TrashVolume{device, fileSystem, type, std::move(uuid)};
    };
    const TrashVolume noted = now(2065, 0, "7A3C1B2E3C1AE6F1");
    struct Case {
        const char* name;
        TrashVolume noted;
        TrashVolume now;
        bool same;
    };
    const Case cases[] = {
        {"the same UUID under another device number", noted, now(2081, 0, "7A3C1B2E3C1AE6F1"), true},
        {"another UUID under the same device number", noted, now(2065, 0, "0F0F0F0F0F0F0F0F"), false},
        {"the same UUID on another type", noted, now(2065, 0, "7A3C1B2E3C1AE6F1", 0xEF53), false},
        // No UUID on one side proves nothing: the device number says, as before.
        {"no UUID now, the same device number", noted, now(2065, 0, std::nullopt), true},
        {"no UUID now, another device number", noted, now(2081, 0, std::nullopt), false},
        {"no UUID noted, the same device number", now(2065, 0, std::nullopt),
         now(2065, 0, "7A3C1B2E3C1AE6F1"), true},
        {"no UUID noted, another device number", now(2065, 0, std::nullopt), now(2081, 0, "7A3C1B2E3C1AE6F1"),
         false},
        {"no UUID either side, the same file system id", now(2065, 99, std::nullopt),
         now(2081, 99, std::nullopt), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.noted.isSame(c.now), c.same) << c.name;
}

// A FUSE block disk (an NTFS or exFAT disk through its daemon) reports no file system id and comes
// back under the number of whichever device node it gets: the UUID udev names it by, read as the
// item moves and noted, knows it again, and tells another disk under the same number from it.
// The mount table says the test's folder is such a disk, mounted from a device node that stands
// for it and answering.
TEST_F(TrashSettleMoveTest, AFuseBlockDiskBackUnderAnotherDeviceNumberIsKnownByItsUuid) {
    if (const auto why = mountHereAs("fuseblk")) GTEST_SKIP() << *why;
    const std::string uuid = "7A3C1B2E3C1AE6F1", link = dir / ("dev/disk/by-uuid/" + uuid);
    const platform::PlaceResolver::Sources sources{
        .procRoot = dir / "proc",
        .space = [](const std::string&) -> std::optional<FileSystemSpace> {
            return FileSystemSpace{1, 1, false};
        },
        .timeout = std::chrono::seconds(60),
        .devDiskRoot = dir / "dev/disk",
    };
    const Trash disk(
        trashFolder, [] { return std::vector<std::string>{}; }, ::getuid(), sources);
    struct Case {
        const char* name;
        bool sameNumber; ///< the disk at the place has the noted device number
        std::function<void()> afterwards;
        Kind kind;
    };
    const Case cases[] = {
        {"back under another device number", false, {}, Kind::moved},
        {"udev names it no more", false, [&] { std::filesystem::remove(link); }, Kind::waiting},
        {"another disk under the same device number", true,
         [&] { std::filesystem::rename(link, dir / "dev/disk/by-uuid/0F0F-0F0F"); }, Kind::waiting},
        {"its Trash gone with the item", false, [&] { std::filesystem::remove_all(trashFolder); },
         Kind::notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trash::NotedMove note = notedOnDisk(disk, uuid);
        ASSERT_TRUE(note.volume);
        EXPECT_EQ(note.volume->uuid, uuid);
        // Noted as a FUSE block disk would be: with no file system id.
        note.volume->fileSystem = 0;
        if (!c.sameNumber) ++note.volume->device;
        if (c.afterwards) c.afterwards();
        platform::PlaceResolver places(sources);
        EXPECT_EQ(Trash::settleMove(note, places).kind, c.kind);
    }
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

// A Trash whose `files/` cannot be read or searched says nothing of the slot, and an entry that
// cannot be removed stays: the entry of an item that is in `files/` stays, and the note waits (run
// unprivileged, where permissions apply).
TEST_F(TrashSettleMoveTest, ATrashThatCannotBeReadOrChangedWhereItMattersKeepsTheEntryAndTheNote) {
    struct Case {
        const char* name;
        bool move;
        const char* folder; ///< of the Trash, its mode changed
        mode_t mode;
    };
    const Case cases[] = {
        {"files/ unreadable", true, "files", 0},
        {"files/ listed but not searched", true, "files", 0400},
        {"the entry cannot be removed", false, "info", 0500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "home");
        const Trash::NotedMove note = noted(c.move);
        if (!c.move) std::ofstream(info) << entryFor(original);
        test::giveToUnprivileged(dir / "data");
        test::allowSearchUpTo(trashFolder);
        const std::string folder = trashFolder + "/" + c.folder;
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        const std::string failure = test::runUnprivileged([&]() -> std::string {
            platform::PlaceResolver places;
            if (Trash::settleMove(note, places).kind != Kind::waiting) return "settled";
            return exists(info) ? "" : "its entry went";
        });
        EXPECT_EQ(failure, "");
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        EXPECT_EQ(exists(slot), c.move);
        EXPECT_TRUE(exists(info));
    }
}

// A Trash gone with its disk (its file system mounted nowhere, the mount point left an empty
// folder) says nothing, and nor does the item's place: the note waits. The noted file system is
// looked for by its id only among mounts known to answer: a mount that may hang is not asked,
// though the folder here at its mount point would show the noted id.
TEST_F(TrashSettleMoveTest, ATrashGoneWithItsDiskWaits) {
    struct Case {
        const char* name;
        std::string table; ///< beside /proc
    };
    const Case cases[] = {
        {"mounted nowhere", ""},
        {"only a mount that may hang to show its id",
         "2 1 0:60 / " + dir.makeDir("elsewhere") + " rw - fuse.sshfs me@host: rw\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "home");
        const Trash::NotedMove note = noted(true);
        if (!c.table.empty() && note.volume->fileSystem == 0)
            GTEST_SKIP() << "the file system here reports no id";
        std::filesystem::remove_all(trashFolder);
        dir.writeFile("proc/self/mountinfo", "1 0 0:99 / /proc rw - proc proc rw\n" + c.table);
        std::vector<std::string> asked;
        platform::PlaceResolver places({
            .procRoot = dir / "proc",
            .space = [&](const std::string& mountPoint) -> std::optional<FileSystemSpace> {
                asked.push_back(mountPoint);
                return FileSystemSpace{1, 1, false};
            },
        });
        EXPECT_EQ(Trash::settleMove(note, places).kind, Kind::waiting);
        EXPECT_TRUE(asked.empty());
    }
}

// On overlay a rename copies a lower file up: the file in the slot keeps the item's inode number
// and is born anew. Its entry naming the item, it is the item; only an entry naming another says
// otherwise, and then the slot is not known to be the noted disk's. A real overlay mount over a
// lower folder that holds the item.
TEST_F(TrashSettleMoveTest, OnOverlayTheItemCopiedUpIntoTheSlotIsTheItem) {
    struct Case {
        const char* name;
        std::function<void()> afterwards;
        Kind kind;
    };
    const Case cases[] = {
        {"moved", {}, Kind::moved},
        {"moved, another's entry", [&] { std::ofstream(info) << entryFor("/elsewhere/a"); }, Kind::waiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir layers;
        layers.writeFile("lower/home/a", "item");
        layers.makeDir("lower/data/Trash/files");
        layers.makeDir("lower/data/Trash/info");
        layers.makeDir("upper");
        layers.makeDir("work");
        const std::string merged = layers.makeDir("merged");
        test::PrivateMounts mounts;
        const std::string options = "lowerdir=" + (layers / "lower") + ",upperdir=" + (layers / "upper") +
                                    ",workdir=" + (layers / "work");
        if (const auto why = mounts.mount("overlay", merged, "overlay", 0, options.c_str()))
            GTEST_SKIP() << *why;
        const std::string item = merged + "/home/a";
        const Trash overlayTrash(merged + "/data/Trash", {});
        const TrashedFile file{identity(item).inode, birthTimeAt(AT_FDCWD, item.c_str()), {}};
        Trash::NotedMove note;
        const Trash::Move made = overlayTrash.moveToTrash(
            item, identity(item),
            [&](const std::string& location, const TrashVolume& volume, const std::string&) {
                note = {location, item, file, volume};
                return true;
            });
        ASSERT_TRUE(made.location) << made.error->operation;
        slot = *made.location;
        info = merged + "/data/Trash/info/a.trashinfo";
        if (c.afterwards) c.afterwards();
        platform::PlaceResolver places;
        EXPECT_EQ(Trash::settleMove(note, places).kind, c.kind);
        EXPECT_TRUE(exists(slot));
        EXPECT_TRUE(exists(info));
    }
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
    const Trash::Move move = trash.moveToTrash(
        original, identity(original),
        [&](const std::string& location, const TrashVolume&, const std::string&) {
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
                          [](const std::string&, const TrashVolume&, const std::string&) { return false; });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ECANCELED);
    EXPECT_TRUE(exists(dir / "home/b"));
    EXPECT_FALSE(exists(trashFolder + "/info/b.trashinfo"));
}

// Known again only by identity: the same UUID where both carry one, else the same id on a kind that
// makes it from its superblock's UUID. A device number, or an id made from it, is any disk's that
// comes as that device.
TEST(TrashVolumeTest, IsTheSameFileSystemForCertainOnlyByItsIdentity) {
    constexpr int64_t ext4 = 0xEF53, btrfs = 0x9123683E, vfat = 0x4D44, exfat = 0x2011BAB0, xfs = 0x58465342;
    const auto volume = [](int64_t type, uint64_t device, uint64_t fileSystem,
                           std::optional<std::string> uuid = std::nullopt) {
        return TrashVolume{device, fileSystem, type, std::move(uuid)};
    };
    struct Case {
        const char* name;
        TrashVolume noted;
        TrashVolume now;
        bool same;
    };
    const Case cases[] = {
        {"the same UUID under another device number", volume(vfat, 2065, 2065, "4A1B-2C3D"),
         volume(vfat, 2081, 2081, "4A1B-2C3D"), true},
        {"another UUID, the same device and id", volume(ext4, 2065, 99, "4A1B-2C3D"),
         volume(ext4, 2065, 99, "0F0F-0F0F"), false},
        {"the same UUID on another type", volume(vfat, 2065, 0, "4A1B-2C3D"),
         volume(exfat, 2065, 0, "4A1B-2C3D"), false},
        {"vfat: the same device and id, no UUID", volume(vfat, 2065, 2065), volume(vfat, 2065, 2065), false},
        {"exfat: the same device and id, no UUID", volume(exfat, 2065, 2065), volume(exfat, 2065, 2065),
         false},
        {"xfs: the same device and id, no UUID", volume(xfs, 2065, 2065), volume(xfs, 2065, 2065), false},
        {"ext4: the same device, no id", volume(ext4, 2065, 0), volume(ext4, 2065, 0), false},
        {"ext4: its id under another device number", volume(ext4, 2065, 99), volume(ext4, 2081, 99), true},
        {"btrfs: its id", volume(btrfs, 47, 99), volume(btrfs, 52, 99), true},
        {"ext4: its id, the UUID noted and unread now", volume(ext4, 2065, 99, "4A1B-2C3D"),
         volume(ext4, 2065, 99), true},
        {"ext4: another id under the same device number", volume(ext4, 2065, 99), volume(ext4, 2065, 98),
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.noted.isSameForCertain(c.now), c.same) << c.name;
}

// A stick unplugged and another of the same kind come as the same device node: the same device
// number, the noted one's Trash folder gone or another's Trash at its place. Only the disk's
// identity says it is the noted one. The mount table says the test's folder is a vfat disk made
// from a device node that stands for it. The file system under it is the test's own (ext4 here):
// its id is left out of the note, as a vfat disk's, made from the device number, proves nothing.
TEST_F(TrashSettleMoveTest, AnotherDiskAsTheNotedDeviceIsNotTakenForIt) {
    if (const auto why = mountHereAs("vfat")) GTEST_SKIP() << *why;
    const std::string uuid = "4A1B-2C3D", link = dir / ("dev/disk/by-uuid/" + uuid);
    const platform::PlaceResolver::Sources sources{.procRoot = dir / "proc", .devDiskRoot = dir / "dev/disk"};
    const Trash disk(
        trashFolder, [] { return std::vector<std::string>{}; }, ::getuid(), sources);
    const auto trashGone = [&] { std::filesystem::remove_all(trashFolder); };
    const auto anotherDisk = [&] { std::filesystem::rename(link, dir / "dev/disk/by-uuid/0F0F-0F0F"); };
    const auto noUuids = [&](Trash::NotedMove& note) {
        note.volume->uuid.reset();
        std::filesystem::remove(link);
    };
    struct Case {
        const char* name;
        std::function<void(Trash::NotedMove&)> afterwards;
        Kind kind;
        bool ownId = false; ///< the note keeps the id of the file system under the test (ext4's own)
    };
    const Case cases[] = {
        {"its Trash gone, another UUID now",
         [&](Trash::NotedMove&) {
             trashGone();
             anotherDisk();
         },
         Kind::waiting},
        {"its Trash gone, no UUID either side",
         [&](Trash::NotedMove& note) {
             trashGone();
             noUuids(note);
         },
         Kind::waiting},
        {"its Trash gone, the same UUID", [&](Trash::NotedMove&) { trashGone(); }, Kind::notFound},
        {"its Trash gone, no UUID either side, the same id of its own",
         [&](Trash::NotedMove& note) {
             trashGone();
             noUuids(note);
         },
         Kind::notFound, true},
        // Another disk's Trash lacks the noted slot and its entry. The note is an older one, made
        // before such disks were noted with their UUID.
        {"another's Trash there, a note with no UUID",
         [&](Trash::NotedMove& note) {
             std::filesystem::remove(slot);
             std::filesystem::remove(info);
             anotherDisk();
             note.volume->uuid.reset();
         },
         Kind::waiting},
        {"its Trash there, the same UUID", {}, Kind::moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trash::NotedMove note = notedOnDisk(disk, uuid);
        ASSERT_TRUE(note.volume);
        EXPECT_EQ(note.volume->uuid, uuid);
        if (!c.ownId) note.volume->fileSystem = 0;
        if (c.afterwards) c.afterwards(note);
        platform::PlaceResolver places(sources);
        EXPECT_EQ(Trash::settleMove(note, places).kind, c.kind);
    }
}

} // namespace
} // namespace pelx
