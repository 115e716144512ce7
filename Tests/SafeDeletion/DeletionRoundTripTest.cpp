// The engine over the real freedesktop Trash, inside a sandbox trash folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "CleanupPlanner/TrashAnalyzer.h"
#include "Platform/Process/ProcessFolders.h"
#include "Platform/Trash/TrashInfo.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/Localizer.h"
#include "Support/CommandOutput.h"
#include "Support/FileChecks.h"
#include "Support/InterferingTrasher.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Outcome = DeletionEngine::RestoreOutcome;
using test::contentsOf;
using test::exists;
using test::measured;

class DeletionRoundTripTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string data = dir.makeDir("data");
    std::string homeTrash = data + "/Trash";
    std::string home = dir.makeDir("home");
    std::shared_ptr<Trasher> trasher = std::make_shared<SystemTrasher>(homeTrash, std::vector<std::string>{});

    DeletionReport run(const std::vector<std::string>& paths, DeletionMode mode = DeletionMode::moveToTrash,
                       CleanupCategory category = CleanupCategory::appCache) {
        std::vector<CleanupItem> items;
        for (const std::string& path : paths) {
            CleanupItem item;
            item.path = path;
            item.category = category;
            item.measurement = measured(path);
            items.push_back(item);
        }
        const CleanupPlan plan(items);
        DeletionEngine engine(SafetyPolicy(home), trasher);
        return engine.execute(plan, CleanupAuthorization(plan, false), mode, {});
    }

    const DeletionRecord& recordOf(const DeletionReport& report, const std::string& path) {
        for (const DeletionRecord& record : report.records)
            if (record.path == path) return record;
        throw std::runtime_error("no record for " + path);
    }
};

TEST_F(DeletionRoundTripTest, SameNamesFromTwoFoldersGoAndComeBackSeparately) {
    const std::string first = dir.writeFile("home/a/Cache.db", "first");
    const std::string second = dir.writeFile("home/b/Cache.db", "second!");
    const DeletionReport report = run({first, second});
    const DeletionRecord& one = recordOf(report, first);
    const DeletionRecord& two = recordOf(report, second);
    ASSERT_EQ(one.status, DeletionStatus::movedToTrash) << one.detail;
    ASSERT_EQ(two.status, DeletionStatus::movedToTrash) << two.detail;
    EXPECT_NE(one.trashPath, two.trashPath);
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));

    EXPECT_EQ(DeletionEngine::restore(one).kind, Outcome::Kind::restored);
    EXPECT_EQ(DeletionEngine::restore(two).kind, Outcome::Kind::restored);
    EXPECT_EQ(contentsOf(first), "first");
    EXPECT_EQ(contentsOf(second), "second!");
    EXPECT_EQ(DeletionEngine::restore(one).kind, Outcome::Kind::notInTrash);
}

TEST_F(DeletionRoundTripTest, RestoreNeverOverwritesAndRecreatesMissingFolders) {
    const std::string item = dir.writeFile("home/deep/folder/log.txt", "log");
    const DeletionRecord record = recordOf(run({item}), item);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash);

    dir.writeFile("home/deep/folder/log.txt", "newcomer");
    EXPECT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::destinationOccupied);
    EXPECT_EQ(contentsOf(item), "newcomer");
    EXPECT_EQ(contentsOf(*record.trashPath), "log");

    test::removeTree(dir / "home/deep");
    EXPECT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::restored);
    EXPECT_EQ(contentsOf(item), "log");

    // Records that never went to the Trash are not put back.
    DeletionRecord skipped = record;
    skipped.status = DeletionStatus::skipped;
    EXPECT_EQ(DeletionEngine::restore(skipped).kind, Outcome::Kind::notInTrash);
    DeletionRecord unknown = record;
    unknown.trashPath.reset();
    EXPECT_EQ(DeletionEngine::restore(unknown).kind, Outcome::Kind::notInTrash);
}

TEST_F(DeletionRoundTripTest, ANameThatIsNotUtf8ComesBackFromAStoredReport) {
    const std::string item = dir.writeFile("home/raw/\xFF\xFE caf\xE9.bin", "raw");
    const DeletionReport report = run({item});
    ASSERT_EQ(recordOf(report, item).status, DeletionStatus::movedToTrash);
    const std::optional<DeletionReport> stored = DeletionReport::fromJson(report.json());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, report);
    EXPECT_EQ(DeletionEngine::restore(stored->records.at(0)).kind, Outcome::Kind::restored);
    EXPECT_EQ(contentsOf(item), "raw");
}

TEST_F(DeletionRoundTripTest, AReusedTrashSlotIsNotPutBackForTheOldRecord) {
    const std::string old = dir.writeFile("home/old/data", "old");
    const DeletionRecord oldRecord = recordOf(run({old}), old);
    const std::vector<std::string> emptied{*oldRecord.trashPath};
    ASSERT_EQ(recordOf(run(emptied, DeletionMode::permanent, CleanupCategory::trash), emptied[0]).status,
              DeletionStatus::permanentlyDeleted);
    const std::string newer = dir.writeFile("home/new/data", "new");
    ASSERT_EQ(recordOf(run({newer}), newer).trashPath, oldRecord.trashPath);

    EXPECT_EQ(DeletionEngine::restore(oldRecord).kind, Outcome::Kind::notInTrash);
    EXPECT_FALSE(exists(old));
    EXPECT_EQ(contentsOf(*oldRecord.trashPath), "new");
}

// The same path trashed twice, the Trash emptied in between: both land in one slot, and the old
// record must not bring back the later file, neither fresh nor from its stored report.
TEST_F(DeletionRoundTripTest, ASlotReusedForTheSamePathIsNotPutBackForTheOldRecord) {
    const std::string path = dir.writeFile("home/cache/state", "first");
    const DeletionReport firstRun = run({path});
    const DeletionRecord first = recordOf(firstRun, path);
    ASSERT_EQ(first.status, DeletionStatus::movedToTrash);
    struct stat trashed {};
    ASSERT_EQ(::lstat(first.trashPath->c_str(), &trashed), 0);
    ASSERT_TRUE(first.trashIdentity);
    EXPECT_EQ(first.trashIdentity->inode, trashed.st_ino);
    // Without a birth time only the deletion date, to the second, would tell the two apart.
    if (!first.trashIdentity->born) GTEST_SKIP() << "the file system reports no birth time";
    const std::vector<std::string> emptied{*first.trashPath};
    ASSERT_EQ(recordOf(run(emptied, DeletionMode::permanent, CleanupCategory::trash), emptied[0]).status,
              DeletionStatus::permanentlyDeleted);
    dir.writeFile("home/cache/state", "second");
    const DeletionRecord second = recordOf(run({path}), path);
    ASSERT_EQ(second.trashPath, first.trashPath);

    const std::optional<DeletionReport> stored = DeletionReport::fromJson(firstRun.json());
    ASSERT_TRUE(stored);
    EXPECT_EQ(DeletionEngine::restore(stored->records.at(0)).kind, Outcome::Kind::notInTrash);
    EXPECT_EQ(DeletionEngine::restore(first).kind, Outcome::Kind::notInTrash);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(DeletionEngine::restore(second).kind, Outcome::Kind::restored);
    EXPECT_EQ(contentsOf(path), "second");
}

// A chmod or a hard link made and removed while the item lies in the Trash changes its status
// change time, not which file it is; a report written before the birth time was kept still works.
TEST_F(DeletionRoundTripTest, AnItemChangedWhileInTheTrashStillComesBack) {
    const std::string path = dir.writeFile("home/kept/notes.txt", "notes");
    const DeletionReport report = run({path});
    const DeletionRecord record = recordOf(report, path);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash) << record.detail;
    const std::string& slot = *record.trashPath;
    const std::string infoText = contentsOf(homeTrash + "/info/notes.txt.trashinfo");
    const std::optional<std::string> deletionDate = TrashInfo::deletionDate(infoText);
    ASSERT_TRUE(deletionDate);
    struct stat trashed {};
    ASSERT_EQ(::lstat(slot.c_str(), &trashed), 0);
    const uint64_t inode = trashed.st_ino;

    const auto touchStatus = [&] {
        ASSERT_EQ(::chmod(slot.c_str(), 0600), 0);
        const std::string link = dir / "data/extra-name";
        ASSERT_EQ(::link(slot.c_str(), link.c_str()), 0);
        ASSERT_EQ(::unlink(link.c_str()), 0);
    };
    struct Case {
        const char* name;
        std::optional<TrashedFile> identity;
        Outcome::Kind expected;
    };
    const Case cases[] = {
        {"as recorded at trashing", record.trashIdentity, Outcome::Kind::restored},
        {"read back from the stored report",
         DeletionReport::fromJson(report.json())->records.at(0).trashIdentity, Outcome::Kind::restored},
        {"an older report's identity (device and change time ignored)",
         DeletionReport::fromJson(
             R"({"id":"6f1e2a3b-0c4d-4e5f-8a9b-0c1d2e3f4a5b","started":1,"finished":2,)"
             R"("mode":"moveToTrash","cancelled":false,"records":[{"path":"/x",)"
             R"("status":"movedToTrash","detail":"","logicalSize":5,"allocatedSize":8,)"
             R"("category":"appCache","restored":false,"trashIdentity":{"device":4,"inode":)" +
             std::to_string(inode) + R"(,"changed":-5}}]})")
             ->records.at(0)
             .trashIdentity,
         Outcome::Kind::restored},
        {"inode and deletion date where no birth time is known", TrashedFile{inode, {}, deletionDate},
         Outcome::Kind::restored},
        {"another deletion date", TrashedFile{inode, {}, "1999-01-01T00:00:00"}, Outcome::Kind::notInTrash},
        {"another birth time", TrashedFile{inode, 1, {}}, Outcome::Kind::notInTrash},
        {"another inode", TrashedFile{inode + 1, {}, {}}, Outcome::Kind::notInTrash},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.identity) << c.name;
        touchStatus();
        DeletionRecord attempt = record;
        attempt.trashIdentity = c.identity;
        EXPECT_EQ(DeletionEngine::restore(attempt).kind, c.expected) << c.name;
        if (c.expected == Outcome::Kind::restored) {
            EXPECT_EQ(contentsOf(path), "notes") << c.name;
            // Back into the same slot for the next case.
            ASSERT_EQ(::rename(path.c_str(), slot.c_str()), 0);
            dir.writeFile("data/Trash/info/notes.txt.trashinfo", infoText);
        }
    }
}

// A failed restore keeps the error number, the operation and the path; its text comes from them.
TEST_F(DeletionRoundTripTest, AFailedRestoreSaysWhatFailedWhere) {
    const std::string item = dir.writeFile("home/blocked/sub/file", "x");
    const DeletionRecord record = recordOf(run({item}), item);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash);
    test::removeTree(dir / "home/blocked");
    dir.writeFile("home/blocked", "a file where the folder was");
    const Outcome outcome = DeletionEngine::restore(record);
    ASSERT_EQ(outcome.kind, Outcome::Kind::failed);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, ENOTDIR);
    EXPECT_EQ(outcome.error->operation, "create");
    EXPECT_EQ(outcome.error->path, dir / "home/blocked/sub");
    EXPECT_EQ(outcome.message(), TrashError::fromErrno(ENOTDIR, "", "").description());
    EXPECT_EQ((Outcome{Outcome::Kind::restored, std::nullopt}.message()), "");
    EXPECT_TRUE(exists(*record.trashPath));
}

TEST_F(DeletionRoundTripTest, ALinkGoesAsItselfAndComesBack) {
    const std::string target = dir.writeFile("home/keep/target", "target");
    const std::string link = dir / "home/links/link";
    dir.makeDir("home/links");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const DeletionRecord record = recordOf(run({link}), link);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash) << record.detail;
    EXPECT_FALSE(exists(link));
    EXPECT_EQ(contentsOf(target), "target");
    // Even once the target is gone, the dangling link is still in the Trash and comes back.
    ASSERT_EQ(::unlink(target.c_str()), 0);
    EXPECT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::restored);
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(DeletionRoundTripTest, EmptyingTheTrashRemovesOnlyWhatIsInside) {
    const std::string outside = dir.writeFile("home/outside/precious", "precious");
    dir.writeFile("home/junk/sub/file", "junk");
    ASSERT_EQ(::symlink((dir / "home/outside").c_str(), (dir / "home/junk/link").c_str()), 0);
    const std::string junk = *recordOf(run({dir / "home/junk"}), dir / "home/junk").trashPath;
    const std::string notTrash = dir.writeFile("home/not-trash", "x");

    const DeletionReport report = run({junk, notTrash}, DeletionMode::permanent, CleanupCategory::trash);
    EXPECT_EQ(recordOf(report, junk).status, DeletionStatus::permanentlyDeleted);
    EXPECT_EQ(recordOf(report, junk).detail, L("Removed. This cannot be undone."));
    EXPECT_EQ(recordOf(report, notTrash).detail,
              L("Permanent deletion is reserved for items already in the Trash."));
    EXPECT_FALSE(exists(junk));
    EXPECT_FALSE(exists(homeTrash + "/info/junk.trashinfo"));
    EXPECT_EQ(contentsOf(outside), "precious");
    EXPECT_TRUE(exists(notTrash));
}

TEST_F(DeletionRoundTripTest, AnItemReplacedAfterTheChecksStaysWhereItIs) {
    const std::string item = dir.writeFile("home/swap/item", "original");
    const std::string impostor = dir.writeFile("home/swap/impostor", "impostor");
    trasher = std::make_shared<test::InterferingTrasher>(
        trasher, [&] { ASSERT_EQ(::rename(impostor.c_str(), item.c_str()), 0); });
    const DeletionRecord record = recordOf(run({item}), item);
    EXPECT_EQ(record.status, DeletionStatus::skipped);
    EXPECT_EQ(record.detail, L("Replaced by a different item since the scan."));
    EXPECT_EQ(contentsOf(item), "impostor");
    EXPECT_FALSE(exists(homeTrash + "/files/item"));
}

TEST_F(DeletionRoundTripTest, AParentSwappedForALinkAfterTheChecksIsNotFollowed) {
    const std::string item = dir.writeFile("home/cache/entry", "cache");
    const std::string victim = dir.writeFile("home/Documents/entry", "thesis");
    trasher = std::make_shared<test::InterferingTrasher>(trasher, [&] {
        ASSERT_EQ(::rename((dir / "home/cache").c_str(), (dir / "home/cache-moved").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "home/Documents").c_str(), (dir / "home/cache").c_str()), 0);
    });
    const DeletionRecord record = recordOf(run({item}), item);
    EXPECT_EQ(record.status, DeletionStatus::skipped);
    EXPECT_EQ(record.detail, L("Replaced by a different item since the scan."));
    EXPECT_EQ(contentsOf(victim), "thesis");
}

// A NUL byte ends a path early: "Documents\0" would reach the standard folder the policy protects.
TEST_F(DeletionRoundTripTest, APathWithANulByteMovesNothing) {
    const std::string documents = dir.writeFile("home/Documents/thesis", "thesis");
    const std::string paths[] = {home + "/Documents" + std::string(1, '\0'),
                                 home + "/Documents" + std::string("\0/thesis", 8)};
    for (const std::string& path : paths) {
        const DeletionRecord record = recordOf(run({path}), path);
        EXPECT_NE(record.status, DeletionStatus::movedToTrash);
        EXPECT_FALSE(record.trashPath);
        EXPECT_EQ(contentsOf(documents), "thesis");
    }
}

TEST_F(DeletionRoundTripTest, AnItemOnAVolumeWithoutATrashAsksForManualActionAndStays) {
    // The home trash lives on another device than the item, and no volume trash is allowed.
    struct stat here {
    }, shm{};
    ASSERT_EQ(::stat(dir.path().c_str(), &here), 0);
    if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable device";
    char pattern[] = "/dev/shm/pelx-engine-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string farTrash = std::string(pattern) + "/Trash";
    trasher = std::make_shared<SystemTrasher>(farTrash, std::vector<std::string>{});
    const std::string item = dir.writeFile("home/near.bin", "near");
    const DeletionRecord record = recordOf(run({item}), item);
    EXPECT_EQ(record.status, DeletionStatus::requiresManualAction);
    EXPECT_EQ(record.detail,
              L("This volume has no Trash. Remove the item in Finder if you accept permanent deletion."));
    EXPECT_EQ(contentsOf(item), "near");
    EXPECT_FALSE(exists(farTrash + "/files/near.bin"));
    EXPECT_FALSE(exists(farTrash + "/info/near.bin.trashinfo"));
    test::removeTree(pattern);
}

TEST_F(DeletionRoundTripTest, TheSystemTrasherOfAHomeUsesThatHomesTrashOnly) {
    const std::string volume = dir.makeDir("volume");
    VolumeSources table;
    table.procRoot = dir / "proc";
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "40 1 8:17 / " +
                                             volume + " rw - ext4 /dev/sdb1 rw\n");
    SystemTrasher system = SystemTrasher::forHome(home, table);
    {
        // With the home trash on another device, the startup volume's own trash is never used,
        // as the Trash listing never shows it; another volume's is.
        SystemTrasher farHome = SystemTrasher::forHome("/proc/no-home", table);
        const std::string loose = dir.writeFile("loose", "x");
        const std::string onVolume = dir.writeFile("volume/kept", "x");
        struct stat status {};
        ASSERT_EQ(::lstat(loose.c_str(), &status), 0);
        const Trash::Move refused = farHome.trash(loose, FileIdentity::of(status), {});
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->kind, TrashError::Kind::noTrash);
        ASSERT_EQ(::lstat(onVolume.c_str(), &status), 0);
        EXPECT_EQ(farHome.trash(onVolume, FileIdentity::of(status), {}).location,
                  volume + "/.Trash-" + std::to_string(::getuid()) + "/files/kept");
    }
    const std::string item = dir.writeFile("home/file", "x");
    struct stat status {};
    ASSERT_EQ(::lstat(item.c_str(), &status), 0);
    const Trash::Move move = system.trash(item, FileIdentity::of(status), {});
    // The test home is not the process's own home, so its trash is <home>/.local/share/Trash.
    ASSERT_EQ(move.location, home + "/.local/share/Trash/files/file");
    EXPECT_TRUE(system.holdsInTrash(*move.location));
    EXPECT_FALSE(system.holdsInTrash(home + "/.local/share/Trash/files"));
    EXPECT_FALSE(system.holdsInTrash(homeTrash + "/files/file"));
    ASSERT_EQ(::lstat(move.location->c_str(), &status), 0);
    EXPECT_FALSE(system.remove(*move.location, FileIdentity::of(status)));
    EXPECT_FALSE(exists(*move.location));
}

// A FUSE or network volume that never answers stalls nothing: items of the home trash and of a
// local volume are emptied without it ever being asked, the Trash listing goes on without it, and
// its own trash holds nothing meanwhile.
TEST_F(DeletionRoundTripTest, ADeadMountNeverStallsEmptyingOrListingTheTrash) {
    const std::string uid = std::to_string(::getuid());
    VolumeInfo startup;
    startup.path = "/";
    startup.isStartup = true;
    VolumeInfo dead;
    dead.path = dir.makeDir("remote");
    dead.name = "Remote";
    dead.format = "fuse.sshfs";
    dead.isNetwork = true;
    VolumeInfo local;
    local.path = dir.makeDir("usb");
    local.name = "USB";
    local.format = "ext4";
    const std::string onDead = dir.writeFile("remote/.Trash-" + uid + "/files/remote.txt", "remote");
    const std::string onLocal = dir.writeFile("usb/.Trash-" + uid + "/files/photo.jpg", "photo");

    // The dead volume's capacity query never returns until the test ends, as on a hung mount.
    auto release = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = release->get_future().share();
    auto deadAsked = std::make_shared<std::atomic<int>>(0);
    VolumeSources sources;
    sources.networkTimeout = std::chrono::milliseconds(50);
    sources.space = [released, deadAsked](const std::string&) {
        ++*deadAsked;
        released.wait();
        return std::optional<FileSystemSpace>();
    };
    const std::string table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" +
                              ("40 1 0:40 / " + dead.path + " rw - fuse.sshfs host:/ rw\n") +
                              ("41 1 8:17 / " + local.path + " rw - ext4 /dev/sdb1 rw\n");
    dir.writeFile("proc/self/mountinfo", table);
    sources.procRoot = dir / "proc";
    trasher = std::make_shared<SystemTrasher>(SystemTrasher::forHome(home, sources));

    const std::string item = dir.writeFile("home/old.log", "old");
    const DeletionRecord moved = recordOf(run({item}), item);
    ASSERT_EQ(moved.trashPath, home + "/.local/share/Trash/files/old.log") << moved.detail;
    const std::vector<std::string> reachable{*moved.trashPath, onLocal};
    const DeletionReport emptied = run(reachable, DeletionMode::permanent, CleanupCategory::trash);
    EXPECT_EQ(recordOf(emptied, reachable[0]).status, DeletionStatus::permanentlyDeleted);
    EXPECT_EQ(recordOf(emptied, onLocal).status, DeletionStatus::permanentlyDeleted);
    EXPECT_EQ(deadAsked->load(), 0);

    EXPECT_EQ(recordOf(run({onDead}, DeletionMode::permanent, CleanupCategory::trash), onDead).detail,
              L("Permanent deletion is reserved for items already in the Trash."));
    EXPECT_TRUE(exists(onDead));

    dir.writeFile("usb/.Trash-" + uid + "/files/later.jpg", "later");
    const std::vector<TrashLocation> locations =
        TrashAnalyzer::locations(home, {startup, dead, local}, sources);
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(locations[0].path, home + "/.local/share/Trash/files");
    EXPECT_EQ(locations[1].volumeName, "USB");
    EXPECT_EQ(locations[1].items.size(), 1u);
    release->set_value();
}

class TrashCliTest : public DeletionRoundTripTest {
protected:
    void SetUp() override {
        if (::access("/usr/bin/trash-put", X_OK) != 0) GTEST_SKIP() << "trash-cli is not installed";
        // The test home's own trash, so our Trash listing of that home sees what trash-cli put there.
        data = dir.makeDir("home/.local/share");
        homeTrash = data + "/Trash";
        trasher = std::make_shared<SystemTrasher>(homeTrash, std::vector<std::string>{});
    }
    std::string cli(const std::string& arguments) {
        return test::commandOutput("export XDG_DATA_HOME='" + data + "'; " + arguments + " 2>&1");
    }
};

TEST_F(TrashCliTest, TrashCliListsAndRestoresWhatTheEngineTrashed) {
    const std::string item = dir.writeFile("home/ours/report final.txt", "ours");
    const DeletionRecord record = recordOf(run({item}), item);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash);
    EXPECT_NE(cli("trash-list").find(" " + item + "\n"), std::string::npos) << cli("trash-list");
    cli("echo 0 | trash-restore '" + dir / "home/ours" + "'");
    EXPECT_EQ(contentsOf(item), "ours");
    EXPECT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::notInTrash);
}

// An item already in the Trash stays in its slot: trash-list keeps one entry that restores home.
TEST_F(TrashCliTest, AnItemInTheTrashIsNotTrashedAgain) {
    const std::string item = dir.writeFile("home/work/report.txt", "report");
    const DeletionRecord record = recordOf(run({item}), item);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash);
    const std::string info = homeTrash + "/info/report.txt.trashinfo";
    for (const std::string& inside : {*record.trashPath, info}) {
        const DeletionRecord again = recordOf(run({inside}), inside);
        EXPECT_EQ(again.status, DeletionStatus::skipped);
        EXPECT_NE(again.status, DeletionStatus::movedToTrash) << again.detail;
    }
    EXPECT_EQ(recordOf(run({*record.trashPath}), *record.trashPath).detail,
              L("Already in the Trash; delete it from the Trash instead."));
    EXPECT_TRUE(exists(*record.trashPath));
    EXPECT_TRUE(exists(info));
    EXPECT_FALSE(exists(homeTrash + "/files/report.2.txt"));
    const std::string listing = cli("trash-list");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 1) << listing;
    EXPECT_NE(listing.find(" " + item + "\n"), std::string::npos) << listing;
}

// A home given with a trailing slash is the same home: the Trash follows XDG_DATA_HOME, where
// trash-list looks, and that Trash is protected.
TEST_F(TrashCliTest, AHomeWithATrailingSlashStillUsesTheDataFolder) {
    const std::string elsewhere = dir.makeDir("elsewhere/data");
    test::ScopedEnvironment environment;
    environment.set("HOME", home + "/");
    environment.set("XDG_DATA_HOME", elsewhere);
    data = elsewhere;
    homeTrash = elsewhere + "/Trash";
    for (const std::string& spelling : {home + "/", platform::homeDirectory()}) {
        SCOPED_TRACE(spelling);
        trasher = std::make_shared<SystemTrasher>(SystemTrasher::forHome(spelling, {}));
        const std::string item = dir.writeFile("home/slash/notes.txt", "notes");
        const DeletionRecord record = recordOf(run({item}), item);
        ASSERT_EQ(record.status, DeletionStatus::movedToTrash) << record.detail;
        EXPECT_EQ(record.trashPath, homeTrash + "/files/notes.txt");
        EXPECT_FALSE(exists(home + "/.local/share/Trash"));
        EXPECT_NE(cli("trash-list").find(" " + item + "\n"), std::string::npos) << cli("trash-list");
        EXPECT_FALSE(SafetyPolicy(spelling).evaluate(homeTrash).isAllowed());
        EXPECT_FALSE(SafetyPolicy(spelling).evaluate(homeTrash + "/files").isAllowed());
        ASSERT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::restored);
    }
}

TEST_F(TrashCliTest, OurRestorePutsBackWhatTrashPutTrashed) {
    const std::string item = dir.writeFile("home/theirs/notes.md", "theirs");
    cli("trash-put '" + item + "'");
    ASSERT_FALSE(exists(item));
    const std::vector<TrashLocation> locations = TrashAnalyzer::locations(home, {});
    ASSERT_EQ(locations.size(), 1u);
    ASSERT_EQ(locations[0].items.size(), 1u);
    EXPECT_EQ(locations[0].items[0].path, homeTrash + "/files/notes.md");
    DeletionRecord record;
    record.path = item;
    record.status = DeletionStatus::movedToTrash;
    record.trashPath = locations[0].items[0].path;
    EXPECT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::restored);
    EXPECT_EQ(contentsOf(item), "theirs");
    EXPECT_EQ(cli("trash-list").find(item), std::string::npos);
}

// trash-cli escapes differently from us; its info files still lead back to exactly the right path.
TEST_F(TrashCliTest, OurRestoreReadsTrashCliEscapesOfOddNames) {
    const std::string names[] = {
        "100% sure.txt", "a b#c?d&e=f;g.txt", "caf\xC3\xA9 \xE2\x82\xAC.txt", "tab\there",
        "line\nbreak",   "%2F..%2Fescape",    std::string(240, 'L') + ".txt",
    };
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string item = dir.writeFile("home/odd" + std::to_string(n++) + "/" + name, "odd");
        cli("trash-put -- '" + item + "'");
        ASSERT_FALSE(exists(item)) << cli("trash-list");
        std::string slot;
        for (const TrashLocation& location : TrashAnalyzer::locations(home, {}))
            for (const TrashItem& trashed : location.items)
                if (trashed.path.find(name.substr(0, 20)) != std::string::npos) slot = trashed.path;
        ASSERT_FALSE(slot.empty());
        DeletionRecord record;
        record.path = item;
        record.status = DeletionStatus::movedToTrash;
        record.trashPath = slot;
        EXPECT_EQ(DeletionEngine::restore(record).kind, Outcome::Kind::restored);
        EXPECT_EQ(contentsOf(item), "odd");
        EXPECT_FALSE(exists(slot));
    }
}

} // namespace
} // namespace pelx
