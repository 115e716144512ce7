/*
 * Checks how trash folders are turned into locations with measured items, using a temporary
 * directory as the disk. The home's trash comes first and takes the startup volume's name; the
 * other volumes are then searched for a trash folder carrying the user's uid. Folders that are
 * links, or shared without the sticky bit, must give no location, while one that cannot be opened
 * must still appear. One test moves a real file to the trash and follows it through to its cleanup
 * item.
 */
#include "CleanupPlanner/TrashAnalyzer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Trash/Trash.h"
#include "StorageAccounting/Localizer.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

VolumeInfo volume(std::string path, std::string name, bool startup) {
    VolumeInfo v;
    v.path = std::move(path);
    v.name = std::move(name);
    v.isStartup = startup;
    return v;
}

// The members initialise each other in declaration order: home is made inside dir and homeFiles is
// built from home, so they cannot be reordered. homeFiles is just a path until a test creates the
// folder.
class TrashAnalyzerTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string home = dir.makeDir("home");
    std::string homeFiles = home + "/.local/share/Trash/files";
    std::string uid = std::to_string(::getuid());
};

// An empty trash folder still gives a location, with no items and 0 bytes; a missing one gives
// none. With no volume passed there is no name to take, so the localized fallback is used.
TEST_F(TrashAnalyzerTest, WithoutVolumesOnlyAnExistingHomeTrashNamedStartupVolume) {
    EXPECT_TRUE(TrashAnalyzer::locations(home, {}).empty());
    dir.makeDir("home/.local/share/Trash/files");
    const std::vector<TrashLocation> found = TrashAnalyzer::locations(home, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, homeFiles);
    EXPECT_EQ(found[0].volumeName, L("Startup volume"));
    EXPECT_TRUE(found[0].accessible);
    EXPECT_TRUE(found[0].items.empty());
    EXPECT_EQ(found[0].allocated(), 0);
}

TEST_F(TrashAnalyzerTest, ListsHomeThenEachOtherVolumesTrashWithSortedMeasuredItems) {
    dir.writeFile("home/.local/share/Trash/files/small", std::string(10, 's'));
    dir.writeFile("home/.local/share/Trash/files/big", std::string(100000, 'b'));
    dir.writeFile("home/.local/share/Trash/files/.hidden", "h");
    dir.writeFile("home/.local/share/Trash/files/.DS_Store", "d");
    dir.writeFile("home/.local/share/Trash/files/folder/inner", std::string(50000, 'f'));
    dir.writeFile("backup/.Trash-" + uid + "/files/old", "old");
    dir.makeDir("empty-volume");
    // Three volumes give two locations: the startup volume lends its name to the home's trash, and
    // the empty one has no trash folder.
    const std::vector<VolumeInfo> volumes{volume("/", "Main", true), volume(dir / "backup", "Backup", false),
                                          volume(dir / "empty-volume", "Empty", false)};
    const std::vector<TrashLocation> found = TrashAnalyzer::locations(home, volumes);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].volumeName, "Main");
    EXPECT_EQ(found[1].path, dir / "backup/.Trash-" + uid + "/files");
    EXPECT_EQ(found[1].volumeName, "Backup");
    ASSERT_EQ(found[1].items.size(), 1u);
    EXPECT_EQ(found[1].items[0].name(), "old");

    std::vector<std::string> names;
    int64_t allocated = 0, logical = 0, files = 0;
    for (const TrashItem& item : found[0].items) {
        names.push_back(item.name());
        allocated += item.measurement.allocated;
        logical += item.measurement.logical;
        files += item.measurement.files;
    }
    // Five entries were written and .DS_Store is dropped, leaving four. Exact positions are
    // checked just for the two large ones, as small and .hidden may take the same allocated size.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "big");
    EXPECT_EQ(names[1], "folder");
    EXPECT_EQ(std::count(names.begin(), names.end(), ".DS_Store"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".hidden"), 1);
    EXPECT_EQ(found[0].allocated(), allocated);
    EXPECT_EQ(found[0].logical(), logical);
    EXPECT_EQ(found[0].fileCount(), files);
    // Logical size adds up file contents: 100000 for big, 50000 for the file inside folder, 10 for
    // small and 1 for .hidden, 150011 in all. The directory itself adds nothing.
    EXPECT_EQ(found[0].logical(), 100000 + 50000 + 10 + 1);
    EXPECT_TRUE(found[0].items[1].measurement.isDirectory);
}

TEST_F(TrashAnalyzerTest, ALinkedTrashFolderIsNoLocationAndASharedStickyTrashIsRead) {
    const std::string elsewhere = dir.makeDir("elsewhere/files");
    dir.writeFile("elsewhere/files/secret", "s");
    dir.makeDir("volume");
    // The link's target holds a files folder with an entry, so following the link would produce a
    // location and fail the test.
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "volume/.Trash-" + uid).c_str()), 0);
    const std::vector<VolumeInfo> volumes{volume(dir / "volume", "USB", false)};
    EXPECT_TRUE(TrashAnalyzer::locations(home, volumes).empty());

    // The link stays in place, so the shared .Trash is now the one possible source of a location.
    // It counts once its mode is 01777, where the leading 1 is the sticky bit.
    dir.writeFile("volume/.Trash/" + uid + "/files/a", "a");
    EXPECT_TRUE(TrashAnalyzer::locations(home, volumes).empty()) << "not sticky";
    ::chmod((dir / "volume/.Trash").c_str(), 01777);
    const std::vector<TrashLocation> found = TrashAnalyzer::locations(home, volumes);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, dir / "volume/.Trash/" + uid + "/files");
}

TEST_F(TrashAnalyzerTest, WhatTheTrashHoldsIsWhatItLists) {
    const Trash trash(home + "/.local/share/Trash", {});
    const std::string item = dir.writeFile("home/work/report.pdf", "pdf");
    struct stat status {};
    // The identity is taken before the move, while the item is still at this path; lstat describes
    // the entry itself and would not follow a link.
    ASSERT_EQ(::lstat(item.c_str(), &status), 0);
    const Trash::Move move = trash.moveToTrash(item, FileIdentity::of(status));
    ASSERT_TRUE(move.location);
    const std::vector<TrashLocation> found = TrashAnalyzer::locations(home, {});
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].items.size(), 1u);
    EXPECT_EQ(found[0].items[0].path, *move.location);
    const CleanupItem cleanup = found[0].items[0].cleanupItem();
    EXPECT_EQ(cleanup.category, CleanupCategory::trash);
    EXPECT_EQ(cleanup.risk, Risk::review);
    EXPECT_EQ(cleanup.reason, L("Item already in the Trash."));
    EXPECT_EQ(cleanup.consequence, L("Deleted for good. It cannot be put back from the Trash afterwards."));
    EXPECT_EQ(cleanup.regeneration, L("Not recoverable without a backup"));
    EXPECT_FALSE(cleanup.owner);
    EXPECT_TRUE(cleanup.closeFirst.empty());
    EXPECT_FALSE(cleanup.verifyAgainst);
    EXPECT_EQ(cleanup.measurement, found[0].items[0].measurement);
}

TEST_F(TrashAnalyzerTest, AFolderThatCannotBeOpenedIsNotAccessibleNeverEmpty) {
    // The trash is looked up by the uid of whoever runs the search, here the unprivileged user;
    // the fixture's uid is the test's own and would differ under root.
    const std::string own = std::to_string(test::unprivilegedUid());
    dir.writeFile("volume/.Trash-" + own + "/files/x", "x");
    dir.writeFile("home/.local/share/Trash/files/y", "y");
    if (::geteuid() == 0) {
        test::allowSearchUpTo(dir.path());
        test::giveToUnprivileged(dir.path());
    }
    ::chmod((dir / "volume/.Trash-" + own + "/files").c_str(), 0);
    ::chmod(homeFiles.c_str(), 0);
    const std::vector<VolumeInfo> volumes{volume(dir / "volume", "USB", false)};
    const std::string result = test::runUnprivileged([&]() -> std::string {
        const std::vector<TrashLocation> found = TrashAnalyzer::locations(home, volumes);
        if (found.size() != 2) return "expected two locations, got " + std::to_string(found.size());
        for (const TrashLocation& location : found)
            if (location.accessible || !location.items.empty() || location.allocated() != 0)
                return location.path + " shown as readable";
        return "";
    });
    EXPECT_EQ(result, "");
}

} // namespace
} // namespace pelx
