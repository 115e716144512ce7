#include "SafeDeletion/DeletionEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

#include "Platform/Files/LinkedFolder.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FakeTrasher.h"
#include "Support/FileChecks.h"
#include "Support/MeasuredItem.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::itemAt;

std::string heldText(const std::string& item, const std::string& mount) {
    return L("%@ holds %@, where another disk or folder is mounted. It was left alone.",
             abbreviatingHome(item), abbreviatingHome(mount));
}

std::string mountPointText(const std::string& item) {
    return L("%@ is where another disk or folder is mounted. It was left alone.", abbreviatingHome(item));
}

/// The whole plan confirmed, moved to the Trash.
DeletionReport moveAll(DeletionEngine& engine, std::vector<CleanupItem> items) {
    const CleanupPlan plan(std::move(items));
    return engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
}

const DeletionRecord& recordOf(const DeletionReport& report, const std::string& path) {
    for (const DeletionRecord& record : report.records)
        if (record.path == path) return record;
    throw std::runtime_error("no record for " + path);
}

/// A mountinfo line mounting a tmpfs at `point`, written as the kernel escapes it.
std::string mountLine(int id, std::string point) {
    for (size_t at = 0; (at = point.find(' ', at)) != std::string::npos; at += 4)
        point.replace(at, 1, "\\040");
    return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + point +
           " rw,relatime shared:1 - tmpfs tmpfs rw\n";
}

// The mounts come from a written table: the rule on every kind of item, without mounting.
class DeletionEngineMountTableTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string home = dir.makeDir("home");
    // The table lists real places, so the fixture's folder is named as the kernel would.
    std::string real = *platform::resolvedPath(home);
    std::shared_ptr<test::FakeTrasher> fake = std::make_shared<test::FakeTrasher>();
    int tableReads = 0;

    DeletionEngine engineOver(const std::vector<std::string>& mountPoints) {
        std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
        for (size_t i = 0; i < mountPoints.size(); ++i)
            text += mountLine(static_cast<int>(i) + 40, mountPoints[i]);
        DeletionEnvironment environment = DeletionEnvironment::system();
        environment.mountTable = [this, text] {
            ++tableReads;
            return MountTable::parse(text);
        };
        return DeletionEngine(SafetyPolicy(home), fake, std::move(environment));
    }
};

TEST_F(DeletionEngineMountTableTest, AnItemThatIsOrHoldsAMountStaysAndTheRestGoesOn) {
    struct Row {
        const char* what;
        std::string item;
        std::optional<std::string> mount; ///< the mount named in the refusal; none when it moves
        bool itself = false;              ///< the item is the mount point
    };
    dir.writeFile("home/opt/foo/data/inside", "d");
    dir.writeFile("home/opt/bar/deep/er/library/photo.jpg", "p");
    dir.writeFile("home/disk/file", "f");
    dir.writeFile("home/opt/with space/in side/file", "s");
    dir.writeFile("home/opt/baz/file", "b");
    dir.writeFile("home/opt/plain.txt", "t");
    ASSERT_EQ(::symlink((home + "/opt/foo").c_str(), (home + "/to-foo").c_str()), 0);
    ASSERT_EQ(::symlink((home + "/opt").c_str(), (home + "/alias").c_str()), 0);
    const std::vector<Row> rows{
        {"a bind mount one level down", home + "/opt/foo", real + "/opt/foo/data"},
        {"a disk deep inside", home + "/opt/bar", real + "/opt/bar/deep/er/library"},
        {"the mount point itself", home + "/disk", real + "/disk", true},
        {"names with spaces, escaped in the table", home + "/opt/with space",
         real + "/opt/with space/in side"},
        {"reached through a linked folder", home + "/alias/foo", real + "/opt/foo/data"},
        {"a name that only begins like a mount's folder", home + "/opt/baz", std::nullopt},
        {"a link to a folder holding a mount moves alone", home + "/to-foo", std::nullopt},
        {"a plain file", home + "/opt/plain.txt", std::nullopt},
    };
    std::vector<CleanupItem> items;
    for (const Row& row : rows) items.push_back(itemAt(row.item));
    DeletionEngine engine =
        engineOver({real + "/opt/foo/data", real + "/opt/bar/deep/er/library", real + "/disk",
                    real + "/opt/with space/in side", real + "/opt/baz-2/m", real + "/opt/bazz/m"});
    const DeletionReport report = moveAll(engine, items);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const DeletionRecord& record = recordOf(report, row.item);
        if (row.mount) {
            EXPECT_EQ(record.status, DeletionStatus::skipped);
            EXPECT_EQ(record.detail, row.itself ? mountPointText(row.item) : heldText(row.item, *row.mount));
            EXPECT_FALSE(fake->wasCalledFor(row.item));
        } else {
            EXPECT_EQ(record.status, DeletionStatus::movedToTrash) << record.detail;
            EXPECT_TRUE(fake->wasCalledFor(row.item));
        }
    }
    EXPECT_EQ(tableReads, 1);
}

TEST_F(DeletionEngineMountTableTest, PermanentRemovalIsLeftToItsOwnMountBoundary) {
    const std::string trashed = dir.makeDir("FakeTrash/files/old");
    fake->trashPrefix = dir / "FakeTrash/files/";
    DeletionEngine engine = engineOver({*platform::resolvedPath(trashed) + "/disk"});
    const CleanupPlan plan({itemAt(trashed, CleanupCategory::trash)});
    const DeletionReport report =
        engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::permanent, {});
    EXPECT_EQ(report.records.at(0).status, DeletionStatus::permanentlyDeleted);
    EXPECT_EQ(tableReads, 0);
}

// Real mounts in a private mount namespace, moved through the real Trash; skipped where the
// machine allows none.
class DeletionEngineMountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mounts.unavailable().empty()) GTEST_SKIP() << mounts.unavailable();
    }
    void mountOn(const char* source, const std::string& target, const char* type, unsigned long flags) {
        if (const std::optional<std::string> failure = mounts.mount(source, target, type, flags))
            GTEST_SKIP() << *failure;
    }

    DeletionEngine engine(DeletionEnvironment environment = DeletionEnvironment::system()) {
        return DeletionEngine(SafetyPolicy(home),
                              std::make_shared<SystemTrasher>(homeTrash, std::vector<std::string>{}),
                              std::move(environment));
    }

    test::TempDir dir;
    std::string home = dir.makeDir("home");
    std::string real = *platform::resolvedPath(home);
    std::string homeTrash = home + "/.local/share/Trash";
    test::PrivateMounts mounts;
};

TEST_F(DeletionEngineMountsTest, NoDiskOrBoundFolderIsCarriedAway) {
    const std::string letter = dir.writeFile("home/Documents/letter.odt", "letter");
    const std::string foo = dir.makeDir("home/opt/foo");
    dir.writeFile("home/opt/foo/foo", "program");
    mountOn((home + "/Documents").c_str(), dir.makeDir("home/opt/foo/data"), nullptr, MS_BIND);
    const std::string bar = dir.makeDir("home/opt/bar");
    mountOn("tmpfs", dir.makeDir("home/opt/bar/deep/library"), "tmpfs", 0);
    const std::string disk = dir.makeDir("home/disk");
    mountOn("tmpfs", disk, "tmpfs", 0);
    const std::string spaced = dir.makeDir("home/opt/with space");
    mountOn("tmpfs", dir.makeDir("home/opt/with space/in side"), "tmpfs", 0);
    if (IsSkipped()) return;
    const std::string photo = dir.writeFile("home/opt/bar/deep/library/photo.jpg", "photo");
    const std::string plain = dir.writeFile("home/opt/plain/file", "plain");
    const std::string link = home + "/to-foo";
    ASSERT_EQ(::symlink(foo.c_str(), link.c_str()), 0);

    struct Row {
        const char* what;
        std::string item;
        std::optional<std::string> mount; ///< the mount named in the refusal; none when it moves
        bool itself = false;              ///< the item is the mount point
    };
    const std::vector<Row> rows{
        {"a bind mount of the documents", foo, real + "/opt/foo/data"},
        {"a disk deep inside", bar, real + "/opt/bar/deep/library"},
        {"the mount point itself", disk, real + "/disk", true},
        {"a name with a space", spaced, real + "/opt/with space/in side"},
        {"a link to a folder holding a mount", link, std::nullopt},
        {"a plain folder", home + "/opt/plain", std::nullopt},
    };
    std::vector<CleanupItem> items;
    for (const Row& row : rows) items.push_back(itemAt(row.item));
    DeletionEngine e = engine();
    const DeletionReport report = moveAll(e, items);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const DeletionRecord& record = recordOf(report, row.item);
        if (row.mount) {
            EXPECT_EQ(record.status, DeletionStatus::skipped) << record.detail;
            EXPECT_EQ(record.detail, row.itself ? mountPointText(row.item) : heldText(row.item, *row.mount));
            EXPECT_TRUE(exists(row.item));
        } else {
            EXPECT_EQ(record.status, DeletionStatus::movedToTrash) << record.detail;
            EXPECT_FALSE(exists(row.item));
        }
    }
    EXPECT_EQ(contentsOf(letter), "letter");
    EXPECT_EQ(contentsOf(foo + "/data/letter.odt"), "letter");
    EXPECT_EQ(contentsOf(photo), "photo");
    EXPECT_FALSE(exists(plain));
}

TEST_F(DeletionEngineMountsTest, AMountMadeAfterTheTableWasReadIsSeenOnTheItem) {
    const MountTable before = MountTable::read("/proc");
    const std::string late = dir.makeDir("home/late");
    mountOn("tmpfs", late, "tmpfs", 0);
    if (IsSkipped()) return;
    dir.writeFile("home/late/file", "late");
    DeletionEnvironment environment = DeletionEnvironment::system();
    environment.mountTable = [before] { return before; };
    DeletionEngine e = engine(std::move(environment));
    const DeletionReport report = moveAll(e, {itemAt(late)});
    EXPECT_EQ(report.records.at(0).status, DeletionStatus::skipped) << report.records.at(0).detail;
    EXPECT_EQ(report.records.at(0).detail, mountPointText(late));
    EXPECT_EQ(contentsOf(late + "/file"), "late");
}

// Each item's disk is found in the mount table as it moves: read at the run's first item, and
// again for an item on a device none of its disks holds, so a disk mounted after the trasher was
// made takes its item into its own Trash. The table is written, naming the tmpfs as a disk, as
// the volume list leaves memory file systems out.
TEST_F(DeletionEngineMountsTest, ADiskMountedAfterTheTrasherWasMadeTakesItsItemIntoItsOwnTrash) {
    const std::string disk = dir.makeDir("disk");
    const std::string table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    dir.writeFile("proc/self/mountinfo", table);
    VolumeSources volumes;
    volumes.procRoot = dir / "proc";
    DeletionEngine e(SafetyPolicy(home),
                     std::make_shared<SystemTrasher>(SystemTrasher::forHome(home, volumes)));
    const std::string first = dir.writeFile("home/first.txt", "first");
    const DeletionRecord before = moveAll(e, {itemAt(first)}).records.at(0);
    ASSERT_EQ(before.trashPath, homeTrash + "/files/first.txt") << before.detail;

    mountOn("tmpfs", disk, "tmpfs", 0);
    if (IsSkipped()) return;
    dir.writeFile("proc/self/mountinfo", table + "40 1 8:17 / " + disk + " rw - ext4 /dev/sdb1 rw\n");
    const std::string second = dir.writeFile("disk/second.txt", "second");
    const DeletionRecord after = moveAll(e, {itemAt(second)}).records.at(0);
    EXPECT_EQ(after.status, DeletionStatus::movedToTrash) << after.detail;
    EXPECT_EQ(after.trashPath, disk + "/.Trash-" + std::to_string(::getuid()) + "/files/second.txt");
    EXPECT_FALSE(exists(second));
}

// The startup volume's Trash is never used: an item on the root file system, off the home's, goes
// to no Trash, as the Trash section lists none there. Run in a child whose root is the fixture's
// folder, so that a Trash made at its top would be the fixture's; the home is a disk of its own.
TEST_F(DeletionEngineMountsTest, AnItemOnTheStartupVolumeOffTheHomesGoesToNoTrash) {
    mountOn("tmpfs", home, "tmpfs", 0);
    if (IsSkipped()) return;
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const std::string item = dir.writeFile("item.txt", "item");
    const FileIdentity expected = test::identity(item);
    const std::string outcome = test::runInChild([&]() -> std::string {
        if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) return "no chroot";
        SystemTrasher trasher = SystemTrasher::forHome("/home", VolumeSources{.procRoot = "/proc"});
        const Trash::Move move = trasher.trash("/item.txt", expected, {});
        if (move.location) return "moved to " + *move.location;
        return move.error && move.error->kind == TrashError::Kind::noTrash ? "" : "another error";
    });
    if (outcome == "no chroot") GTEST_SKIP() << "no root of its own for a child here";
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(contentsOf(item), "item");
    EXPECT_FALSE(exists(dir / (".Trash-" + std::to_string(::getuid()))));
}

TEST_F(DeletionEngineMountsTest, PutBackReturnsAnItemWithWhatIsMountedInIt) {
    const std::string folder = dir.makeDir("home/opt/project/disk");
    DeletionEngine e = engine();
    const DeletionReport report = moveAll(e, {itemAt(home + "/opt/project")});
    const DeletionRecord& record = report.records.at(0);
    ASSERT_EQ(record.status, DeletionStatus::movedToTrash) << record.detail;
    mountOn("tmpfs", *record.trashPath + "/disk", "tmpfs", 0);
    if (IsSkipped()) return;
    mounts.detachAtEnd(folder); // where the mount is once the item is back
    std::ofstream(*record.trashPath + "/disk/photo.jpg") << "photo";

    EXPECT_EQ(DeletionEngine::restore(record).kind, DeletionEngine::RestoreOutcome::Kind::restored);
    EXPECT_EQ(contentsOf(folder + "/photo.jpg"), "photo");
}

} // namespace
} // namespace pelx
