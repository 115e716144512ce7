#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "CleanupPlanner/CleanupAuthorization.h"
#include "CleanupPlanner/CleanupPlan.h"
#include "Platform/Volumes/PlaceResolver.h"
#include "StorageAccounting/Measure.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

CleanupItem item(std::string path, int64_t allocated, bool isDirectory = false, Risk risk = Risk::low,
                 std::vector<std::string> closeFirst = {}) {
    CleanupItem made;
    made.path = std::move(path);
    made.category = CleanupCategory::appCache;
    made.risk = risk;
    made.measurement.allocated = allocated;
    made.measurement.logical = allocated / 2;
    made.measurement.files = 1;
    made.measurement.isDirectory = isDirectory;
    made.closeFirst = std::move(closeFirst);
    return made;
}

std::vector<std::string> pathsOf(const CleanupPlan& plan) {
    std::vector<std::string> paths;
    for (const CleanupItem& i : plan.items()) paths.push_back(i.path);
    return paths;
}

using Paths = std::vector<std::string>;

TEST(CleanupPlanTest, EmptyPlanHasZeroTotalsAndAnEmptyAuthorisation) {
    const CleanupPlan plan(std::vector<CleanupItem>{});
    EXPECT_TRUE(plan.items().empty());
    EXPECT_EQ(plan.logicalSize(), 0);
    EXPECT_EQ(plan.allocatedSize(), 0);
    EXPECT_EQ(plan.fileCount(), 0);
    EXPECT_EQ(plan.recoverable(), RecoverableEstimate(0, 0));
    EXPECT_EQ(plan.highestRisk(), Risk::low);
    EXPECT_TRUE(plan.byRisk().empty());
    EXPECT_TRUE(plan.appsToClose().empty());
    const CleanupAuthorization authorization(plan, false);
    EXPECT_TRUE(authorization.confirmedPaths.empty());
    EXPECT_EQ(plan, CleanupPlan());
}

TEST(CleanupPlanTest, FolderAbsorbsWhatLiesInsideItInEitherOrder) {
    const CleanupItem file = item("/u/Caches/A/x", 10);
    const CleanupItem folder = item("/u/Caches/A", 5, true);
    EXPECT_EQ(pathsOf(CleanupPlan({file, folder})), Paths{"/u/Caches/A"});
    EXPECT_EQ(pathsOf(CleanupPlan({folder, file})), Paths{"/u/Caches/A"});
    // Deeper contents go too, through the kept folder alone.
    EXPECT_EQ(pathsOf(CleanupPlan({item("/u/Caches/A/b/c/d", 99), folder})), Paths{"/u/Caches/A"});
}

TEST(CleanupPlanTest, AbsorptionIsATextPrefixTestWithSlashOnFoldersOnly) {
    struct Case {
        const char* name;
        std::vector<CleanupItem> given;
        Paths expected;
    };
    const Case cases[] = {
        {"sibling sharing a prefix", {item("/u/A", 2, true), item("/u/AB", 1, true)}, {"/u/A", "/u/AB"}},
        {"file never absorbs", {item("/u/f", 2, false), item("/u/f/x", 1)}, {"/u/f", "/u/f/x"}},
        {"case differs", {item("/a/B", 2, true), item("/a/b/x", 1)}, {"/a/B", "/a/b/x"}},
        {"bc is not inside b", {item("/a/b", 2, true), item("/a/bc", 1)}, {"/a/b", "/a/bc"}},
        {"trailing slash folder", {item("/a/", 1, true), item("/a/x", 5), item("/a//y", 3)}, {"/a/x", "/a/"}},
    };
    for (const Case& c : cases) EXPECT_EQ(pathsOf(CleanupPlan(c.given)), c.expected) << c.name;
}

// Paths whose perceived lengths tie although one lies inside the other: a folder name ending in
// U+0600 (a prefix character) takes the following "/" into its character, and a name starting
// with U+0301 (a combining mark) joins it too. The folder must still absorb the inner item,
// whichever comes first, so the totals count those bytes once.
TEST(CleanupPlanTest, FolderAbsorbsContentEvenWhenTheirPerceivedLengthsTie) {
    const std::string folderPath = "/u/\u0600";
    const std::string innerPath = folderPath + "/\u0301";
    struct Case {
        const char* name;
        std::vector<CleanupItem> given;
    };
    const Case cases[] = {
        {"inner file first", {item(innerPath, 7), item(folderPath, 10, true)}},
        {"inner folder and its file first",
         {item(innerPath, 8, true), item(innerPath + "/y", 3), item(folderPath, 10, true)}},
        {"folder first", {item(folderPath, 10, true), item(innerPath, 7)}},
    };
    for (const Case& c : cases) {
        const CleanupPlan plan(c.given);
        EXPECT_EQ(pathsOf(plan), Paths{folderPath}) << c.name;
        EXPECT_EQ(plan.allocatedSize(), 10) << c.name;
        EXPECT_EQ(plan.fileCount(), 1) << c.name;
    }
}

TEST(CleanupPlanTest, FirstGivenOfOnePathSurvivesWithItsOwnFields) {
    CleanupItem first = item("/u/same", 10);
    first.reason = "first";
    CleanupItem second = item("/u/same", 20, false, Risk::high);
    second.reason = "second";
    const CleanupPlan plan({first, second});
    ASSERT_EQ(plan.items().size(), 1u);
    EXPECT_EQ(plan.items()[0], first);
}

TEST(CleanupPlanTest, OrdersBySizeThenPerceivedPathLengthThenGivenOrder) {
    const CleanupPlan plan({item("/u/longer-name", 100), item("/u/s", 100), item("/u/x/y/z", 200)});
    EXPECT_EQ(pathsOf(plan), (Paths{"/u/x/y/z", "/u/s", "/u/longer-name"}));

    // A decomposed "é" (e + U+0301) is one character: "/u/é1" and "/u/ab" have equal length
    // and keep their given order; counted in bytes "/u/é1" would come after "/u/abc".
    const std::string decomposed = "/u/e\xCC\x81"
                                   "1";
    EXPECT_EQ(pathsOf(CleanupPlan({item(decomposed, 7), item("/u/ab", 7), item("/u/abc", 7)})),
              (Paths{decomposed, "/u/ab", "/u/abc"}));
    EXPECT_EQ(pathsOf(CleanupPlan({item("/u/ab", 7), item(decomposed, 7)})), (Paths{"/u/ab", decomposed}));
    // Invalid UTF-8 bytes count one each and do not stop the count.
    EXPECT_EQ(pathsOf(CleanupPlan({item("/u/\xFF\xFE", 7), item("/u/a", 7)})),
              (Paths{"/u/a", "/u/\xFF\xFE"}));
}

TEST(CleanupPlanTest, TotalsSumTheKeptItemsOnly) {
    CleanupItem folder = item("/u/A", 100, true);
    folder.measurement.logical = 80;
    folder.measurement.files = 7;
    CleanupItem other = item("/u/B", 50);
    other.measurement.logical = 40;
    other.measurement.files = 1;
    const CleanupPlan plan({folder, other, item("/u/A/inside", 1000)});
    EXPECT_EQ(plan.allocatedSize(), 150);
    EXPECT_EQ(plan.logicalSize(), 120);
    EXPECT_EQ(plan.fileCount(), 8);
}

TEST(CleanupPlanTest, RecoverableCountsUnmeasuredPrivateSizeAsFullyAllocated) {
    CleanupItem unmeasured = item("/u/a", 4096);
    unmeasured.measurement.privateSize = -1;
    CleanupItem shared = item("/u/b", 8192);
    shared.measurement.privateSize = 0;
    CleanupItem partly = item("/u/c", 1000);
    partly.measurement.privateSize = 300;
    CleanupItem overstated = item("/u/d", 100);
    overstated.measurement.privateSize = 500;
    const RecoverableEstimate range = CleanupPlan({unmeasured, shared, partly, overstated}).recoverable();
    EXPECT_EQ(range.minimum, 4096 + 0 + 300 + 100);
    EXPECT_EQ(range.maximum, 4096 + 8192 + 1000 + 100);
}

TEST(CleanupPlanTest, HighestRiskAndGroupsFollowRiskOrderAndPlanOrder) {
    const CleanupItem r = item("/u/r", 30, false, Risk::review);
    const CleanupItem l1 = item("/u/l1", 20, false, Risk::low);
    const CleanupItem l2 = item("/u/l2", 40, false, Risk::low);
    const CleanupItem h = item("/u/h", 10, false, Risk::high);

    const CleanupPlan mixed({r, l1});
    EXPECT_EQ(mixed.highestRisk(), Risk::review);
    EXPECT_EQ(mixed.byRisk(), (std::vector<CleanupPlan::RiskGroup>{{Risk::review, {r}}, {Risk::low, {l1}}}));

    const CleanupPlan all({l1, r, h, l2});
    EXPECT_EQ(all.highestRisk(), Risk::high);
    EXPECT_EQ(all.byRisk(), (std::vector<CleanupPlan::RiskGroup>{
                                {Risk::high, {h}}, {Risk::review, {r}}, {Risk::low, {l2, l1}}}));

    const CleanupPlan onlyLow({l1, l2});
    EXPECT_EQ(onlyLow.highestRisk(), Risk::low);
    EXPECT_EQ(onlyLow.byRisk().size(), 1u);
}

TEST(CleanupPlanTest, AppsToCloseAreUniqueAndInTextOrder) {
    EXPECT_EQ(CleanupPlan({item("/u/a", 1, false, Risk::low, {"com.b.App", "com.a.App"}),
                           item("/u/b", 2, false, Risk::low, {"com.a.App"})})
                  .appsToClose(),
              (Paths{"com.a.App", "com.b.App"}));
    EXPECT_EQ(CleanupPlan({item("/u/a", 1, false, Risk::low, {"org.x", "Org.y"})}).appsToClose(),
              (Paths{"Org.y", "org.x"}));
    // Items absorbed by a folder do not add their applications.
    EXPECT_EQ(
        CleanupPlan({item("/u/A", 1, true), item("/u/A/x", 1, false, Risk::low, {"gone"})}).appsToClose(),
        Paths{});
}

/// A home where one 20 kB AppImage is reached under several names: through a linked folder
/// (~/Apps → Documents/Software), under a linked HOME, as a hard link, and a link to it.
class CleanupPlanPlacesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    const std::string base = std::filesystem::canonical(dir.path()).string();
    const std::string home = base + "/home";
    const std::string linkedHome = base + "/linked-home";
    const std::string software = home + "/Documents/Software";
    const std::string real = software + "/Notes.AppImage";

    void SetUp() override {
        dir.writeFile("home/Documents/Software/Notes.AppImage", std::string(20'000, 'n'));
        dir.writeFile("home/Documents/Software/Sub/inner", "inner");
        dir.makeDir("home/Applications");
        std::filesystem::create_directory_symlink("Documents/Software", home + "/Apps");
        std::filesystem::create_directory_symlink(home, linkedHome);
        std::filesystem::create_symlink(real, home + "/Applications/Notes.AppImage");
        dir.makeDir("home/Other");
        std::filesystem::create_hard_link(real, home + "/Other/Notes.AppImage");
    }

    /// The item at `path` as its finders make it: measured on disk.
    static CleanupItem measured(const std::string& path) {
        CleanupItem made;
        made.path = path;
        made.measurement = *Measure::item(path);
        return made;
    }
    /// Measured with a resolver for which the mount holding ~/Documents does not answer: the
    /// item's file is known, where it lies is not.
    CleanupItem unresolved(const std::string& path) const {
        dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + home +
                                                 "/Documents rw - fuse.sshfs me@host: rw\n");
        platform::PlaceResolver places({
            .procRoot = base + "/proc",
            .space = [](const std::string&) -> std::optional<FileSystemSpace> { return std::nullopt; },
            .timeout = std::chrono::seconds(60),
        });
        CleanupItem made;
        made.path = path;
        made.measurement = *Measure::itemWith(path, &places);
        return made;
    }
    /// As the storage map makes it: which file it is, from the scan, but not where it lies.
    static CleanupItem mapped(const std::string& path) {
        CleanupItem made;
        made.path = path;
        made.measurement = *Measure::itemWith(path, nullptr);
        return made;
    }
    /// Made without looking at the disk: no identity, no resolved folder.
    static CleanupItem unmeasured(const std::string& path, int64_t allocated) {
        return item(path, allocated);
    }
};

/// One file is one item, found by where the items' folders lead and by device and inode; the
/// item kept is the one at its real place; a link and its target, an unmeasured item and an item
/// whose folder cannot be resolved are never merged on a guess.
TEST_F(CleanupPlanPlacesTest, OneFileIsOneItemAtItsRealPlace) {
    const int64_t size = measured(real).measurement.allocated;
    ASSERT_GT(size, 0);
    ASSERT_EQ(measured(home + "/Apps/Notes.AppImage").measurement.realPath, real);
    ASSERT_EQ(measured(home + "/Applications/Notes.AppImage").measurement.realPath,
              home + "/Applications/Notes.AppImage")
        << "a link is where it is, not where it leads";
    ASSERT_FALSE(unresolved(home + "/Apps/Notes.AppImage").measurement.realPath);
    struct Case {
        const char* name;
        std::vector<CleanupItem> given;
        Paths expected;
    };
    const std::string throughLink = home + "/Apps/Notes.AppImage";
    const std::string hardLink = home + "/Other/Notes.AppImage";
    const std::string link = home + "/Applications/Notes.AppImage";
    const Case cases[] = {
        {"through a linked folder", {measured(throughLink), measured(real)}, {real}},
        {"through a linked folder, real place first", {measured(real), measured(throughLink)}, {real}},
        {"under a linked HOME",
         {measured(linkedHome + "/Documents/Software/Notes.AppImage"), measured(real)},
         {real}},
        {"both through links: the first",
         {measured(linkedHome + "/Apps/Notes.AppImage"), measured(throughLink)},
         {linkedHome + "/Apps/Notes.AppImage"}},
        // Both names are where they are: the first given stays, the other name is left.
        {"hard links: the first", {measured(hardLink), measured(real)}, {hardLink}},
        {"hard link at its real place over a linked folder",
         {measured(throughLink), measured(hardLink)},
         {hardLink}},
        {"a link and its target are two", {measured(link), measured(real)}, {real, link}},
        {"inside a folder through a linked folder", {measured(throughLink), measured(software)}, {software}},
        {"inside a folder reached through a link",
         {measured(software + "/Sub/inner"), measured(home + "/Apps/Sub")},
         {home + "/Apps/Sub"}},
        {"the linked folder itself is a link, not a folder",
         {measured(home + "/Apps"), measured(real)},
         {real, home + "/Apps"}},
        {"unmeasured is compared as written",
         {unmeasured(throughLink, size), measured(real)},
         {throughLink, real}},
        {"unmeasured, written where it is", {unmeasured(real, size), measured(throughLink)}, {real}},
        {"unresolved folder: not inside on a guess",
         {unresolved(throughLink), measured(software)},
         {software, throughLink}},
        {"unresolved folder: still one file", {unresolved(throughLink), measured(real)}, {real}},
        // Under a linked HOME, the storage map writes what the finders resolved.
        {"mapped file inside a resolved folder under a linked HOME",
         {mapped(linkedHome + "/Documents/Software/Notes.AppImage"),
          measured(linkedHome + "/Documents/Software")},
         {linkedHome + "/Documents/Software"}},
        {"mapped folder holding a resolved file under a linked HOME",
         {measured(linkedHome + "/Documents/Software/Notes.AppImage"),
          mapped(linkedHome + "/Documents/Software")},
         {linkedHome + "/Documents/Software"}},
        {"mapped file whose place is shorter than the folder's",
         {mapped(linkedHome + "/Apps/Sub/inner"), measured(linkedHome + "/Apps/Sub")},
         {linkedHome + "/Apps/Sub"}},
        {"unmeasured folder written as a resolved one",
         {item(linkedHome + "/Documents/Software", size, true), measured(linkedHome + "/Documents/Software")},
         {linkedHome + "/Documents/Software"}},
        {"unmeasured file written as a resolved one",
         {unmeasured(throughLink, size), measured(throughLink)},
         {throughLink}},
    };
    for (const Case& c : cases) {
        const CleanupPlan plan(c.given);
        Paths kept = pathsOf(plan);
        std::ranges::sort(kept);
        Paths expected = c.expected;
        std::ranges::sort(expected);
        EXPECT_EQ(kept, expected) << c.name;
    }
    const CleanupPlan twice({measured(throughLink), measured(linkedHome + "/Apps/Notes.AppImage"),
                             measured(real), measured(hardLink)});
    EXPECT_EQ(pathsOf(twice), Paths{real});
    EXPECT_EQ(twice.allocatedSize(), size) << "counted once";
}

TEST(CleanupAuthorizationTest, ConfirmsExactlyThePlansPathsNow) {
    const CleanupPlan plan({item("/u/A", 1, true), item("/u/A/x", 1), item("/u/b", 2)});
    const auto before = std::chrono::system_clock::now();
    const CleanupAuthorization authorization(plan, true);
    const auto after = std::chrono::system_clock::now();
    EXPECT_EQ(authorization.confirmedPaths, (std::unordered_set<std::string>{"/u/A", "/u/b"}));
    EXPECT_TRUE(authorization.covers("/u/b"));
    EXPECT_FALSE(authorization.covers("/u/A/x"));
    // Exact text only: no spelling of another place passes for a confirmed path.
    for (const char* other : {"/u/A/", "/u/a", "/u/./b", "/u/c/../b", "/u/bc", "/u", "//u/b", ""})
        EXPECT_FALSE(authorization.covers(other)) << other;
    EXPECT_TRUE(authorization.highRiskAcknowledged);
    EXPECT_GE(authorization.confirmedAt, before);
    EXPECT_LE(authorization.confirmedAt, after);
    EXPECT_FALSE(CleanupAuthorization(plan, false).highRiskAcknowledged);
}

} // namespace
} // namespace pelx
