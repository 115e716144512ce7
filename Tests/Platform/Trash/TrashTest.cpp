/*
 * Checks trashing, putting back and permanent removal against real files, links, mounts and
 * permissions in a temporary folder. Most tests build a small tree, move an item with its
 * previously taken identity, then compare the reported error kind with what is left on disk. The
 * fixture shares one home trash per test, where an item in files/ is paired with a .trashinfo
 * record in info/. Put-back is called with the slot and the original path, and the two must agree
 * with that record. Later tests cover the choice of trash folder and the record's text format
 * without moving anything.
 */
#include "Platform/Trash/Trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/SmallFile.h"
#include "Platform/Trash/TrashInfo.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FileChecks.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::identity;
using test::TempDir;

// An unreadable info file and one without a usable path both give nullopt, so comparing the result
// with an expected path fails in either case.
std::optional<std::string> recordedPath(const std::string& infoFile) {
    const std::optional<std::string> text = readSmallFileAt(AT_FDCWD, infoFile, 65536);
    return text ? TrashInfo::pathValue(*text) : std::nullopt;
}

// GoogleTest builds a new fixture object for each test, so slot names such as notes.2.txt do not
// depend on which tests ran before.
class TrashTest : public ::testing::Test {
protected:
    // The declaration order matters: homeTrash is computed from dir, and trash is constructed from
    // homeTrash. Members are initialised in the order they are declared.
    TempDir dir;
    std::string homeTrash = dir / "data/Trash";
    // The empty list allows no volume trash, so an item either lands in the home trash or is
    // refused.
    Trash trash{homeTrash, {}};

    // Takes the identity immediately before the move, so it suits tests where nothing changes in
    // between. A failure is recorded without ending the test and gives an empty location, which
    // makes the caller's later checks fail too.
    std::string moved(const std::string& path) {
        const Trash::Move move = trash.moveToTrash(path, identity(path));
        EXPECT_FALSE(move.error) << (move.error ? move.error->description() : "");
        return move.location.value_or("");
    }
};

TEST_F(TrashTest, MovesIntoFilesAndRecordsThePathThenPutsBack) {
    const std::string item = dir.writeFile("work/report.txt", "contents");
    const std::string location = moved(item);
    EXPECT_EQ(location, homeTrash + "/files/report.txt");
    EXPECT_FALSE(exists(item));
    EXPECT_EQ(contentsOf(location), "contents");
    EXPECT_EQ(recordedPath(homeTrash + "/info/report.txt.trashinfo"), item);

    // putBack is static and knows nothing of this trash object. It has to find the info file from
    // the location alone: files/report.txt leads to info/report.txt.trashinfo.
    EXPECT_EQ(Trash::putBack(location, item).status, Trash::PutBackStatus::restored);
    EXPECT_EQ(contentsOf(item), "contents");
    EXPECT_FALSE(exists(homeTrash + "/info/report.txt.trashinfo"));
    EXPECT_FALSE(exists(location));
}

TEST_F(TrashTest, SameNameFromTwoFoldersGetsTwoSlotsAndEachGoesBackHome) {
    const std::string first = dir.writeFile("a/notes.txt", "first");
    const std::string second = dir.writeFile("b/notes.txt", "second");
    const std::string third = dir.writeFile("c/notes.txt", "third");
    const std::string firstLocation = moved(first);
    const std::string secondLocation = moved(second);
    const std::string thirdLocation = moved(third);
    EXPECT_EQ(firstLocation, homeTrash + "/files/notes.txt");
    // The counter goes before the extension and starts at 2, so three items named notes.txt become
    // notes.txt, notes.2.txt and notes.3.txt.
    EXPECT_EQ(secondLocation, homeTrash + "/files/notes.2.txt");
    EXPECT_EQ(thirdLocation, homeTrash + "/files/notes.3.txt");

    // Crossed put-backs are refused: each slot answers only for its own path.
    EXPECT_EQ(Trash::putBack(secondLocation, first).status, Trash::PutBackStatus::notInTrash);
    EXPECT_EQ(Trash::putBack(secondLocation, second).status, Trash::PutBackStatus::restored);
    EXPECT_EQ(Trash::putBack(firstLocation, first).status, Trash::PutBackStatus::restored);
    EXPECT_EQ(contentsOf(first), "first");
    EXPECT_EQ(contentsOf(second), "second");
}

TEST_F(TrashTest, AnOrphanFileInTheSlotIsNeverOverwritten) {
    // The orphan has no info file, so the name photo.jpg is still free in info/. Only the entry in
    // files/ shows that the slot is taken, and both folders have to be considered when choosing a
    // name.
    dir.writeFile("data/Trash/files/photo.jpg", "orphan");
    dir.makeDir("data/Trash/info");
    const std::string item = dir.writeFile("work/photo.jpg", "new");
    EXPECT_EQ(moved(item), homeTrash + "/files/photo.2.jpg");
    EXPECT_EQ(contentsOf(homeTrash + "/files/photo.jpg"), "orphan");
    // A record left here would pair the orphan with work/photo.jpg, and a put-back could then
    // restore the wrong contents under that name.
    EXPECT_FALSE(exists(homeTrash + "/info/photo.jpg.trashinfo"));
}

TEST_F(TrashTest, AReusedSlotDoesNotPutBackTheNewItemForTheOldRecord) {
    const std::string old = dir.writeFile("old/data.bin", "old");
    const std::string oldLocation = moved(old);
    // No error means success. The test stops here otherwise, because the slot would still be
    // occupied and the newer item would get data.2.bin instead of the reused name.
    ASSERT_FALSE(trash.removePermanently(oldLocation, identity(oldLocation)));
    const std::string newer = dir.writeFile("new/data.bin", "new");
    EXPECT_EQ(moved(newer), oldLocation);

    // The location is still valid, but its record now names new/data.bin. Matching the recorded
    // path against the requested one is what tells the two items apart.
    EXPECT_EQ(Trash::putBack(oldLocation, old).status, Trash::PutBackStatus::notInTrash);
    EXPECT_FALSE(exists(old));
    EXPECT_EQ(contentsOf(oldLocation), "new");
}

TEST_F(TrashTest, PutBackNeverOverwritesAnythingAtTheOriginalPath) {
    struct Case {
        const char* name;
        // Runs after the item has gone to the trash and puts something else at its original path.
        std::function<void(const std::string&)> occupy;
    };
    // The dangling link is the subtle case: a check that follows links would report the path as
    // free, although an entry exists there.
    const Case cases[] = {
        {"file", [](const std::string& p) { std::ofstream(p) << "newcomer"; }},
        {"folder", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }},
        {"dangling link",
         [](const std::string& p) { ASSERT_EQ(::symlink("/nonexistent-target", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string item = dir.writeFile(std::string("occupied/") + c.name, "trashed");
        const std::string location = moved(item);
        c.occupy(item);
        const FileIdentity occupant = identity(item);
        EXPECT_EQ(Trash::putBack(location, item).status, Trash::PutBackStatus::destinationOccupied);
        // Comparing identities works for a file, a folder and a link alike, and also notices an
        // occupant replaced by an equal one.
        EXPECT_EQ(identity(item), occupant);
        EXPECT_EQ(contentsOf(location), "trashed");
    }
}

TEST_F(TrashTest, PutBackRecreatesAMissingParentAndRestoresADanglingLink) {
    dir.makeDir("gone/deeper");
    const std::string link = dir / "gone/deeper/link";
    ASSERT_EQ(::symlink("/nonexistent-target", link.c_str()), 0);
    const std::string location = moved(link);
    // Removes both gone and gone/deeper, so the put-back has to create two levels of folders and
    // not just the direct parent.
    test::removeTree(dir / "gone");
    EXPECT_EQ(Trash::putBack(location, link).status, Trash::PutBackStatus::restored);
    // readlink adds no terminating zero. The zeroed buffer and the size reduced by one guarantee
    // that the string comparison below finds an end.
    char target[64] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/nonexistent-target");
}

TEST_F(TrashTest, PutBackRefusesWhatIsNotATrashSlot) {
    const std::string item = dir.writeFile("x/file", "x");
    const std::string location = moved(item);
    // The original path is the right one in both calls, so the refusal must come from the
    // location: first one outside files/, then one inside it that holds nothing.
    EXPECT_EQ(Trash::putBack(dir / "x/elsewhere", item).status, Trash::PutBackStatus::notInTrash);
    EXPECT_EQ(Trash::putBack(homeTrash + "/files/missing", item).status, Trash::PutBackStatus::notInTrash);
    // An info file replaced by a FIFO is not read (and must not hang).
    const std::string info = homeTrash + "/info/file.trashinfo";
    ASSERT_EQ(::unlink(info.c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here.
    // The item itself is still in its slot, so only the unusable record causes the refusal.
    ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0);
    EXPECT_EQ(Trash::putBack(location, item).status, Trash::PutBackStatus::notInTrash);
    EXPECT_TRUE(exists(location));
}

TEST_F(TrashTest, ASymbolicLinkGoesAsItselfAndItsTargetStays) {
    const std::string target = dir.writeFile("keep/target.txt", "target");
    const std::string link = dir / "links/link";
    dir.makeDir("links");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string location = moved(link);
    EXPECT_FALSE(exists(link));
    struct stat status {};
    // lstat describes the link itself. stat would follow it and report the regular file, which
    // would hide whether the link or its target was moved.
    ASSERT_EQ(::lstat(location.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(contentsOf(target), "target");
}

TEST_F(TrashTest, AReplacedItemOrASwappedParentIsNotMoved) {
    const std::string item = dir.writeFile("place/item", "original");
    const FileIdentity checked = identity(item);
    // Made before the original goes, so it cannot reuse the inode number.
    ASSERT_EQ(::rename(dir.writeFile("place/impostor", "impostor").c_str(), item.c_str()), 0);
    // The path still exists but now leads to the impostor, while checked describes the original.
    // The move has to compare what it finds with the identity passed in.
    Trash::Move move = trash.moveToTrash(item, checked);
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind, TrashError::Kind::replaced);
    EXPECT_EQ(contentsOf(item), "impostor");

    // The parent folder swapped for a link to a folder holding a file of the same name.
    const std::string protectedFile = dir.writeFile("protected/item", "precious");
    // This identity matches the file that will be reached through the swapped parent. A comparison
    // of the item alone would therefore pass, and the refusal has to come from noticing the link
    // in place of the folder.
    const FileIdentity lookalike = identity(protectedFile);
    ASSERT_EQ(::rename((dir / "place").c_str(), (dir / "place-old").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "protected").c_str(), (dir / "place").c_str()), 0);
    move = trash.moveToTrash(item, lookalike);
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind, TrashError::Kind::replaced);
    EXPECT_EQ(contentsOf(protectedFile), "precious");

    // A path with nothing at it is reported as vanished, which callers can tell apart from an item
    // that was exchanged.
    move = trash.moveToTrash(dir / "nothing-here", checked);
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind, TrashError::Kind::vanished);
    // Covers the refused moves above together: none of them may leave an entry in the slot the
    // item would have had.
    EXPECT_FALSE(exists(homeTrash + "/files/item"));
}

// An info file's name is the slot name plus the 10 characters of .trashinfo, and Linux file
// systems commonly limit a name to 255 bytes. That leaves 245 bytes for the slot. The two names
// here have 254 and 250 bytes, so both are valid for the item but too long for its record.
TEST_F(TrashTest, ALongNameIsShortenedSoItsInfoFileFits) {
    const std::string name = std::string(230, 'n') + std::string(20, '\xC3') + ".txt"; // not UTF-8
    std::string longName = std::string(240, 'a');
    for (int i = 0; i < 5; ++i) longName += "\xC3\xA9"; // é, two bytes each
    for (const std::string& base : {name, longName}) {
        const std::string item = dir.writeFile("long/" + base, "x");
        const std::string location = moved(item);
        const std::string slot = location.substr(location.rfind('/') + 1);
        EXPECT_LE(slot.size() + 10, 255u);
        // Only the slot name is shortened. The record keeps the full path, which is how the
        // put-back can restore the long name.
        EXPECT_EQ(recordedPath(homeTrash + "/info/" + slot + ".trashinfo"), item);
        EXPECT_EQ(Trash::putBack(location, item).status, Trash::PutBackStatus::restored);
        EXPECT_TRUE(exists(item));
    }
    // A shortened UTF-8 name is cut between characters, never inside one.
    const std::string item = dir / ("long/" + longName);
    // The loop has put this item back, so it can be trashed a second time to look at its exact
    // slot name.
    const std::string location = moved(item);
    const std::string slot = location.substr(location.rfind('/') + 1);
    // Of the 245 bytes available, 240 go to the letters and 5 remain. Two characters of two bytes
    // fit, and the fifth byte would be half of a third, so the slot ends at 244 bytes.
    EXPECT_EQ(slot, std::string(240, 'a') + "\xC3\xA9\xC3\xA9");
}

TEST_F(TrashTest, AnItemOnAnotherDeviceNeverLandsInTheHomeTrash) {
    struct stat home {
    }, shm{};
    ASSERT_EQ(::stat(dir.path().c_str(), &home), 0);
    // The test needs a writable folder whose device number differs from the one of the test
    // folder. Where /dev/shm does not offer that, there is nothing to check.
    if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == home.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable device";
    char pattern[] = "/dev/shm/pelx-trash-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string top = pattern;
    const std::string item = top + "/on-other-device.txt";
    std::ofstream(item) << "far";

    // Without that volume allowed there is no trash for it, and it stays.
    Trash::Move move = trash.moveToTrash(item, identity(item));
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind, TrashError::Kind::noTrash);
    EXPECT_EQ(contentsOf(item), "far");

    // Here the folder itself is declared as a volume top, although it is only a folder inside
    // /dev/shm. That keeps the created trash within the folder removed at the end.
    const Trash volumeTrash(homeTrash, {top});
    move = volumeTrash.moveToTrash(item, identity(item));
    ASSERT_FALSE(move.error) << move.error->description();
    const std::string own = top + "/.Trash-" + std::to_string(::getuid());
    EXPECT_EQ(move.location, own + "/files/on-other-device.txt");
    // Paths in a volume trash are relative to the volume top.
    const std::optional<std::string> info =
        readSmallFileAt(AT_FDCWD, own + "/info/on-other-device.txt.trashinfo", 4096);
    ASSERT_TRUE(info);
    // Including the key and the line end pins the whole value: an absolute path would not directly
    // follow the equals sign with this name.
    EXPECT_NE(info->find("Path=on-other-device.txt\n"), std::string::npos);
    // The record holds only a relative path, so the put-back must work out the volume top from the
    // location before it can compare with the item's full path.
    EXPECT_EQ(Trash::putBack(*move.location, item).status, Trash::PutBackStatus::restored);
    EXPECT_EQ(contentsOf(item), "far");
    // This folder lies outside the fixture's temporary folder and has to be removed separately.
    test::removeTree(top);
}

TEST_F(TrashTest, VolumeTrashFoldersFollowTheStickyAndSymbolicLinkRules) {
    const std::string uid = std::to_string(::getuid());
    const std::string top = dir.makeDir("volume");
    const std::string elsewhere = dir.makeDir("elsewhere");
    // Occupies the per-user name with a link before any trash exists, so the move below can
    // neither use that name nor create a folder there.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (top + "/.Trash-" + uid).c_str()), 0);
    // A per-user folder that is a link is no trash: no location, and nothing goes into it.
    EXPECT_TRUE(TrashFolder::existingVolumeFolders(top, ::getuid()).empty());
    const std::string item = dir.writeFile("volume/doc", "doc");
    // The volume shares the test folder's device, so make the home trash live elsewhere: none.
    const Trash volumeOnly(std::string("/proc/nonexistent/Trash"), {top});
    const Trash::Move move = volumeOnly.moveToTrash(item, identity(item));
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind, TrashError::Kind::noTrash);
    EXPECT_TRUE(exists(item));
    EXPECT_FALSE(exists(elsewhere + "/files"));

    // A shared .Trash without the sticky bit is not used; with it, .Trash/<uid> is.
    ASSERT_EQ(::unlink((top + "/.Trash-" + uid).c_str()), 0);
    // With the link gone, the per-user folder can be created. The shared folder now exists as
    // well, and its mode alone decides which of the two is used.
    dir.makeDir("volume/.Trash");
    ::chmod((top + "/.Trash").c_str(), 0777);
    Trash::Move used = volumeOnly.moveToTrash(item, identity(item));
    ASSERT_FALSE(used.error);
    EXPECT_EQ(used.location, top + "/.Trash-" + uid + "/files/doc");
    // The item has to be back at its place, because the next step trashes the same path again
    // under the other mode.
    ASSERT_EQ(Trash::putBack(*used.location, item).status, Trash::PutBackStatus::restored);
    ::chmod((top + "/.Trash").c_str(), 01777);
    used = volumeOnly.moveToTrash(item, identity(item));
    ASSERT_FALSE(used.error);
    EXPECT_EQ(used.location, top + "/.Trash/" + uid + "/files/doc");
    // Both folders are found now: .Trash-<uid> stays from the first move, and .Trash/<uid> was
    // made by the second. The location above shows that the shared one is preferred when both are
    // usable.
    EXPECT_EQ(TrashFolder::existingVolumeFolders(top, ::getuid()).size(), 2u);
    EXPECT_EQ(Trash::putBack(*used.location, item).status, Trash::PutBackStatus::restored);
}

TEST_F(TrashTest, AHomeTrashThatIsALinkIsNoTrash) {
    const std::string elsewhere = dir.makeDir("elsewhere");
    dir.makeDir("data");
    ASSERT_EQ(::symlink(elsewhere.c_str(), homeTrash.c_str()), 0);
    const std::string item = dir.writeFile("work/file", "x");
    const Trash::Move move = trash.moveToTrash(item, identity(item));
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind, TrashError::Kind::noTrash);
    EXPECT_TRUE(exists(item));
    EXPECT_FALSE(exists(elsewhere + "/files"));
    // The path lies under the home trash by its text alone, but a lookup must refuse the link just
    // as a move does.
    EXPECT_FALSE(trash.folderHolding(homeTrash + "/files/x"));
}

// Only the trash an item's path names is examined: a volume that may hang is asked whether it
// answers, through the place resolver, only for an item of its own trash, once, and one that does
// not answer holds nothing.
TEST_F(TrashTest, OnlyTheTrashThePathNamesIsExamined) {
    const std::string uid = std::to_string(::getuid());
    const std::string dead = dir.makeDir("dead");
    const std::string live = dir.makeDir("live");
    // Both volumes are ordinary folders here and their items really exist, so whatever is refused
    // on the dead one is refused because of the missing answer and not because of a missing file.
    const std::string onDead = dir.writeFile("dead/.Trash-" + uid + "/files/x", "x");
    const std::string onLive = dir.writeFile("live/.Trash-" + uid + "/files/y", "y");
    const std::string atHome = dir.writeFile("data/Trash/files/z", "z");
    // A mount table in the format of /proc/self/mountinfo. It lists both folders as sshfs mounts,
    // a network file system that may stop answering, while the root is a local ext4.
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n40 1 0:40 / " + dead +
                                             " rw - fuse.sshfs a: rw\n41 1 0:41 / " + live +
                                             " rw - fuse.sshfs b: rw\n");
    // Asked on the resolver's own thread, each answer given at once.
    struct Asked {
        std::mutex lock;
        std::vector<std::string> tops;
    };
    // The query captures the shared pointer by value, so the record stays alive for as long as a
    // copy of the query exists, even on another thread.
    const auto asked = std::make_shared<Asked>();
    const auto query = [asked, dead](const std::string& top) -> std::optional<FileSystemSpace> {
        const std::lock_guard hold(asked->lock);
        asked->tops.push_back(top);
        // No value stands for a volume that does not answer. The live one gets some arbitrary free
        // space, as only the presence of an answer matters here.
        if (top == dead) return std::nullopt;
        return FileSystemSpace{1000, 500, false};
    };
    const Trash watched(homeTrash,
                        [dead, live] {
                            return std::vector<std::string>{dead, live};
                        },
                        ::getuid(), {dir / "proc", query});
    const auto askedSoFar = [asked] {
        const std::lock_guard hold(asked->lock);
        return asked->tops;
    };
    EXPECT_TRUE(watched.folderHolding(atHome));
    EXPECT_FALSE(watched.folderHolding(dir / "elsewhere/file"));
    // Neither the item in the home trash nor a path outside every trash may cause a question to a
    // volume.
    EXPECT_TRUE(askedSoFar().empty());
    const std::optional<TrashFolder> liveFolder = watched.folderHolding(onLive);
    ASSERT_TRUE(liveFolder);
    EXPECT_EQ(liveFolder->top, live);
    EXPECT_EQ(askedSoFar(), std::vector<std::string>{live});
    EXPECT_FALSE(watched.folderHolding(onDead));
    // This is the second request for the dead volume. The final check still finds it only once in
    // the list, so the missing answer is remembered instead of being asked for again.
    const std::optional<TrashError> error = watched.removePermanently(onDead, identity(onDead));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, TrashError::Kind::notInTrash);
    EXPECT_TRUE(exists(onDead));
    EXPECT_FALSE(watched.removePermanently(atHome, identity(atHome)));
    EXPECT_EQ(askedSoFar(), (std::vector<std::string>{live, dead}));
}

// Adds nothing to the fixture but gives the tests for permanent removal a suite name of their own,
// by which they can be selected.
class TrashRemovalTest : public TrashTest {};

TEST_F(TrashRemovalTest, RemovesAFolderButNeverWhatItsLinksPointTo) {
    const std::string outside = dir.writeFile("outside/precious.txt", "precious");
    dir.writeFile("junk/sub/file", "junk");
    // One link leads to a folder and the other, a level deeper, to a file. Removal has to unlink
    // both and must not descend through the first.
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "junk/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (dir / "junk/sub/to-file").c_str()), 0);
    const std::string location = moved(dir / "junk");

    EXPECT_FALSE(trash.removePermanently(location, identity(location)));
    EXPECT_FALSE(exists(location));
    // The record goes with the item; otherwise it would describe a slot that holds nothing.
    EXPECT_FALSE(exists(homeTrash + "/info/junk.trashinfo"));
    EXPECT_EQ(contentsOf(outside), "precious");
}

TEST_F(TrashRemovalTest, NeverEntersAMountInsideTheTrash) {
    const std::string outside = dir.writeFile("outside/precious", "precious");
    dir.writeFile("junk/plain", "x");
    dir.makeDir("junk/tmpfs");
    // This will show a folder of the same file system, so its device number equals that of its
    // surroundings. Comparing device numbers finds the tmpfs but would miss this one.
    dir.makeDir("junk/bind");
    const std::string location = moved(dir / "junk");
    // Mounting happens in a child process because unshare changes the mount namespace of the
    // process that calls it. The child reports by string: empty for success, skip when mounting is
    // not permitted, otherwise the reason.
    const std::string result = test::runInChild([&]() -> std::string {
        // Marking every mount private stops the mounts made below from spreading back to the
        // namespace the child came from.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "skip";
        // Another file system, and a bind mount of a folder of this very file system.
        if (::mount("tmpfs", (location + "/tmpfs").c_str(), "tmpfs", 0, nullptr) != 0 ||
            ::mount((dir / "outside").c_str(), (location + "/bind").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        std::ofstream(location + "/tmpfs/inside") << "other device";
        const std::optional<TrashError> error = trash.removePermanently(location, identity(location));
        // Removal reports the mounts as an error but does not stop at them: the ordinary file next
        // to them must be gone all the same.
        if (!error || error->code != EXDEV) return "expected a cross-device refusal";
        if (contentsOf(location + "/tmpfs/inside") != "other device") return "entered the tmpfs";
        if (contentsOf(outside) != "precious") return "entered the bind mount";
        if (exists(location + "/plain")) return "the rest was not removed";
        return "";
    });
    if (result == "skip") GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, "");
    EXPECT_EQ(contentsOf(outside), "precious");
}

TEST_F(TrashRemovalTest, RefusesPathsOutsideTheFilesFolder) {
    const std::string outside = dir.writeFile("outside/file", "x");
    const std::string trashed = moved(dir.writeFile("in/file", "y"));
    // Each path breaks the rule differently: another folder, the files folder itself, the record's
    // folder, an escape through parent parts, and a name that merely begins like files. The last
    // would pass a prefix comparison without the separating slash.
    const std::string cases[] = {
        outside,
        homeTrash + "/files",
        homeTrash + "/info/file.trashinfo",
        homeTrash + "/files/../../outside/file",
        homeTrash + "/filesx/file",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // The identity is empty and matches none of these files. Getting notInTrash instead of
        // replaced shows that the path is judged before the item is compared.
        const std::optional<TrashError> error = trash.removePermanently(path, FileIdentity{});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, TrashError::Kind::notInTrash);
    }
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(trashed));
    EXPECT_TRUE(exists(homeTrash + "/info/file.trashinfo"));
}

TEST_F(TrashRemovalTest, NeverWalksThroughALinkInsideTheTrash) {
    const std::string outside = dir.writeFile("outside/victim", "precious");
    const std::string folder = moved(dir.makeDir("box"));
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (folder + "/door").c_str()), 0);
    // The path lies under files/ by its text, and the identity is that of the real file behind the
    // link. Only a walk that refuses links on the way can stop this removal.
    const std::optional<TrashError> error =
        trash.removePermanently(folder + "/door/victim", identity(outside));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, TrashError::Kind::replaced);
    EXPECT_EQ(contentsOf(outside), "precious");

    // An item replaced since it was checked stays.
    const std::string file = moved(dir.writeFile("f/file", "a"));
    const FileIdentity checked = identity(file);
    // The other file exists before the trashed one is overwritten, so it cannot have received the
    // same inode number, and the slot now holds a different identity.
    ASSERT_EQ(::rename(dir.writeFile("f/other", "b").c_str(), file.c_str()), 0);
    const std::optional<TrashError> replaced = trash.removePermanently(file, checked);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->kind, TrashError::Kind::replaced);
    EXPECT_TRUE(exists(file));
}

TEST_F(TrashRemovalTest, AReadOnlyTreeOwnedByTheUserIsEmptied) {
    dir.writeFile("ro/a/b/file", "x");
    dir.writeFile("ro/top", "y");
    const std::string location = moved(dir / "ro");
    // Deleting an entry needs write and search permission on the folder containing it, and none of
    // these folders grants writing. The removal must first give the owner access again, even to
    // the innermost folder, which cannot be listed at all.
    for (const char* sub : {"/a/b", "/a", ""}) ::chmod((location + sub).c_str(), 0500);
    ::chmod((location + "/a/b").c_str(), 0);

    // Root is not held back by permission bits, so the test would prove nothing. The tree is
    // handed to an unprivileged user, who then performs the removal.
    if (::geteuid() == 0) {
        test::allowSearchUpTo(dir.path());
        test::giveToUnprivileged(dir.path());
    }
    // The trash is told the user id under which the removal will run, since that may differ from
    // the one of the test process.
    const Trash own(homeTrash, {}, test::unprivilegedUid());
    const std::string result = test::runUnprivileged([&]() -> std::string {
        struct stat status {};
        if (::lstat(location.c_str(), &status) != 0) return "cannot see the item";
        if (const std::optional<TrashError> error = own.removePermanently(location, FileIdentity::of(status)))
            return "removal failed: " + error->description() + " at " + error->path;
        return exists(location) ? "still there" : "";
    });
    EXPECT_EQ(result, "");
    EXPECT_FALSE(exists(location));
}

TEST_F(TrashTest, PermissionAndReadOnlyErrorsKeepTheirKind) {
    const std::string item = dir.writeFile("locked/file", "x");
    // Giving the whole folder away also lets that user create the trash, so the locked parent
    // remains the only obstacle to the move.
    if (::geteuid() == 0) {
        test::allowSearchUpTo(dir.path());
        test::giveToUnprivileged(dir.path());
    }
    ::chmod((dir / "locked").c_str(), 0555); // the item cannot leave this folder
    const Trash own(homeTrash, {}, test::unprivilegedUid());
    const FileIdentity checked = identity(item);
    const std::string result = test::runUnprivileged([&]() -> std::string {
        const Trash::Move move = own.moveToTrash(item, checked);
        if (!move.error) return "moved";
        if (move.error->kind != TrashError::Kind::permissionDenied)
            return "kind " + move.error->description();
        return exists(item) ? "" : "item gone";
    });
    EXPECT_EQ(result, "");
    EXPECT_TRUE(exists(item));
    // The reserved info file was taken back.
    EXPECT_FALSE(exists(homeTrash + "/info/file.trashinfo"));
    // These codes are converted directly, which avoids needing a read-only file system for the
    // test. EPERM counts as a denied permission.
    EXPECT_EQ(TrashError::fromErrno(EROFS, "move", item).kind, TrashError::Kind::readOnly);
    EXPECT_EQ(TrashError::fromErrno(EPERM, "move", item).kind, TrashError::Kind::permissionDenied);
}

TEST(TrashFolderTest, TheHomeTrashFollowsTheDataFolderOnlyForTheOwnHome) {
    // The test relies on HOME and XDG_DATA_HOME being set in its environment, as a string cannot
    // be built from a null pointer.
    const std::string own = std::getenv("HOME");
    const std::string data = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(TrashFolder::homeTrashPath(own), data + "/Trash");
    EXPECT_EQ(TrashFolder::homeTrashPath(own + "/"), data + "/Trash");
    EXPECT_EQ(TrashFolder::homeTrashPath("/home/other"), "/home/other/.local/share/Trash");
    EXPECT_EQ(TrashFolder::homeTrashPath("/home/other/"), "/home/other/.local/share/Trash");

    // For a volume trash the top is what precedes the trash folder: one part is cut off for
    // .Trash-1000, two for .Trash/1000. Recorded paths are relative to that top.
    const TrashFolder volume = TrashFolder::fromPath("/media/me/USB/.Trash-1000");
    EXPECT_EQ(volume.top, "/media/me/USB");
    EXPECT_EQ(volume.pathValue("/media/me/USB/dir/file"), "dir/file");
    EXPECT_EQ(volume.originalPath("dir/file"), "/media/me/USB/dir/file");
    EXPECT_EQ(TrashFolder::fromPath("/mnt/x/.Trash/1000").top, "/mnt/x");
    // With the root as the top, joining must not produce a double slash.
    EXPECT_EQ(TrashFolder::fromPath("/.Trash-0").originalPath("etc/x"), "/etc/x");
    const TrashFolder home = TrashFolder::fromPath("/home/me/.local/share/Trash");
    // An empty top marks a home trash. Its records hold absolute paths, so a relative one has
    // nothing to be resolved against and gives no result.
    EXPECT_EQ(home.top, "");
    EXPECT_EQ(home.pathValue("/home/me/file"), "/home/me/file");
    EXPECT_EQ(home.originalPath("relative"), std::nullopt);
}

// Cleanups and searches keep away from every place of the home trash: where the Trash service
// finds it and, when the data folder moved, where other programs still look by default.
TEST(TrashFolderTest, TheHomeTrashHasASecondPlaceOnlyWhenTheDataFolderMoved) {
    TempDir dir;
    const std::string home = dir.makeDir("home");
    const std::string data = dir.makeDir("elsewhere/data");
    const std::string byDefault = home + "/.local/share/Trash";
    test::ScopedEnvironment environment;
    // The trailing slash is deliberate: the cases ask for the same home with no slash or with two,
    // and all spellings must count as the own home.
    environment.set("HOME", home + "/");
    struct Case {
        std::optional<std::string> dataFolder; ///< XDG_DATA_HOME
        std::string home;
        std::vector<std::string> places;
    };
    // The first two cases differ only in slashes. In the third the data folder equals the default,
    // so the place is listed once and not twice. The last asks for another home, for which this
    // user's XDG_DATA_HOME must not count.
    const Case cases[] = {
        {data + "/", home, {data + "/Trash", byDefault}},
        {data, home + "//", {data + "/Trash", byDefault}},
        {home + "/.local/share", home, {byDefault}},
        {std::nullopt, home, {byDefault}},
        {data, "/home/other/", {"/home/other/.local/share/Trash"}},
    };
    for (const auto& [dataFolder, asked, places] : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + dataFolder.value_or("(unset)") + " home=" + asked);
        environment.set("XDG_DATA_HOME", dataFolder);
        EXPECT_EQ(TrashFolder::homeTrashPaths(asked), places);
    }
}

TEST(TrashInfoTest, PathsSurviveEncodingByteForByte) {
    // The samples include bytes that are not valid UTF-8, a percent sign that could be taken for
    // an escape, and a line break that would end the entry early if it were written as it is.
    const std::string paths[] = {"/plain/path.txt", "/with space/and%percent", "/caf\xC3\xA9/\xFF\xFE raw",
                                 "relative/name", "/new\nline=and[brackets]"};
    for (const std::string& path : paths) {
        const std::string text = TrashInfo::contents(path, std::chrono::system_clock::now());
        EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=")) << text;
        // The header line takes 13 characters and Path= another 5, so the value starts at 18. The
        // first line break after that must be the one before DeletionDate, which shows that no raw
        // break is left in the value.
        EXPECT_EQ(text.find('\n', 18), text.find("\nDeletionDate=")) << "one line per key";
        EXPECT_EQ(TrashInfo::pathValue(text), path);
    }
    EXPECT_EQ(TrashInfo::percentEncoded("/a b/\xC3\xA9"), "/a%20b/%C3%A9");
    // Only the Path in the Trash Info group counts, not an earlier one from another group. The
    // order of the keys does not matter, and lower-case hex digits are accepted: %2f becomes a
    // slash.
    EXPECT_EQ(TrashInfo::pathValue("[Other]\nPath=/x\n[Trash Info]\nDeletionDate=1\nPath=/y%2fz\n"), "/y/z");
    // An escape with a missing digit makes the whole value unusable, rather than giving a partly
    // decoded path that could name something else.
    EXPECT_EQ(TrashInfo::pathValue("[Trash Info]\nPath=/bad%2\n"), std::nullopt);
    EXPECT_EQ(TrashInfo::pathValue("[Other]\nPath=/x\n"), std::nullopt);
}

} // namespace
} // namespace pelx
