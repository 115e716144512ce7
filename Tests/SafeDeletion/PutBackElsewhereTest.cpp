// Put Back of a stored record follows its Trash's disk to wherever it is mounted now: the record
// keeps the disk it went to, and an older one that names none is known there by its slot. A real
// ext4 disk, mounted at one place for the cleanup and at another for the put-back, the first left
// an empty folder as a crash leaves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CleanupPlanner/CleanupAuthorization.h"
#include "SafeDeletion/DeletionEngine.h"
#include "SafeDeletion/SystemTrasher.h"
#include "Support/FileChecks.h"
#include "Support/LoopDisk.h"
#include "Support/MeasuredItem.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(PutBackElsewhereTest, AStoredRecordIsPutBackWhereItsDiskIsMountedNow) {
    const test::TempDir dir;
    const test::LoopDisk disk({"mkfs.ext4", "-q", "-F"}, 16 << 20);
    test::PrivateMounts mounts;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older record, naming no disk" : "a record naming its disk");
        const std::string place = older ? "older" : "newer";
        const std::string stick = dir.makeDir(place + "/STICK"), stick1 = dir.makeDir(place + "/STICK1");
        if (const auto why = mounts.mount(disk.device().c_str(), stick, "ext4", 0)) GTEST_SKIP() << *why;
        std::filesystem::create_directories(stick + "/photos");
        std::ofstream(stick + "/photos/" + place) << "picture";
        CleanupItem item;
        item.path = stick + "/photos/" + place;
        item.category = CleanupCategory::download;
        item.measurement = test::measured(item.path);
        const CleanupPlan plan({item});
        DeletionEngine engine(
            SafetyPolicy(dir.makeDir("home")),
            std::make_shared<SystemTrasher>(dir / "home/Trash", std::vector<std::string>{stick}));
        const DeletionReport report =
            engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
        ASSERT_EQ(report.records.size(), size_t{1});
        ASSERT_EQ(report.records[0].status, DeletionStatus::movedToTrash) << report.records[0].detail;
        std::optional<DeletionReport> stored = DeletionReport::fromJson(report.json());
        ASSERT_TRUE(stored);
        if (older) stored->records[0].trashVolume.reset();
        ASSERT_EQ(mounts.unmount(stick), std::nullopt);
        ASSERT_EQ(mounts.mount(disk.device().c_str(), stick1, "ext4", 0), std::nullopt);
        EXPECT_EQ(DeletionEngine::restore(stored->records[0], {.devDiskRoot = dir / "dev/disk"}).kind,
                  DeletionEngine::RestoreOutcome::Kind::restored);
        EXPECT_EQ(test::contentsOf(stick1 + "/photos/" + place), "picture");
        EXPECT_TRUE(std::filesystem::is_empty(stick)) << "nothing put into the folder left behind";
        ASSERT_EQ(mounts.unmount(stick1), std::nullopt);
    }
}

} // namespace
} // namespace pelx
