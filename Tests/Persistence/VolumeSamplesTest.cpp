/*
 * Checks how a HistoryStore keeps readings of a volume's free space: when a new reading is dropped
 * as a near repeat, which key it is filed under, and how the readings come back out. Each test
 * that uses a store opens one of its own without a path, fills it through `record`, then reads it
 * with `volumeSamples` or `monitoringStart`. All times are fixed numbers, so no result depends on
 * the machine's clock.
 */
#include <gtest/gtest.h>

#include "Persistence/HistoryStore.h"
#include "Persistence/UnixTime.h"

namespace pelx {
namespace {

constexpr double start = 1'700'000'000;
constexpr int64_t freeBytes = 40'000'000'000;

// Dereferences without a check, so `seconds` must be a time that UnixTime::date can represent.
Date at(double seconds) { return *UnixTime::date(seconds); }

VolumeInfo volume(std::optional<std::string> uuid, std::string path, int64_t available) {
    VolumeInfo info;
    info.path = std::move(path);
    info.name = "Disk";
    info.uuid = std::move(uuid);
    info.total = 100'000'000'000;
    info.available = available;
    return info;
}

// A second reading, taken `age` seconds after one at `start` with `freeBytes` free; `stored` says
// whether it must add a sample.
struct ThrottleCase {
    const char* name;
    double age;         ///< seconds after the stored sample
    int64_t freeChange; ///< bytes of free space gained (negative: lost)
    bool stored;
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails, rather
// than the struct's raw bytes.
void PrintTo(const ThrottleCase& c, std::ostream* out) { *out << c.name; }

class VolumeThrottleTest : public ::testing::TestWithParam<ThrottleCase> {};

// Both limits are exclusive. Age 899 with 999'999 bytes lost leaves one sample, while age 900 with
// no change, or age 10 with a change of exactly 1'000'000 either way, leaves two.
TEST_P(VolumeThrottleTest, SkipsOnlySamplesThatAreBothRecentAndUnchanged) {
    const ThrottleCase& c = GetParam();
    HistoryStore store(std::nullopt);
    store.record(volume("U", "/", freeBytes), at(start), 900);
    store.record(volume("U", "/", freeBytes + c.freeChange), at(start + c.age), 900);
    EXPECT_EQ(store.volumeSamples("U").size(), c.stored ? 2u : 1u);
}

// A negative age is a reading stamped before the stored one. It counts as recent, so only a large
// change gets it stored. The lambda turns `name` into the test's name, so names must be unique and
// free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeThrottleTest,
    ::testing::Values(ThrottleCase{"RecentAndSmallLoss", 899, -999'999, false},
                      ThrottleCase{"ExactlyTheInterval", 900, 0, true},
                      ThrottleCase{"RecentButExactlyAMegabyteMore", 10, 1'000'000, true},
                      ThrottleCase{"RecentButExactlyAMegabyteLess", 10, -1'000'000, true},
                      ThrottleCase{"RecentAndOneByteUnderAMegabyte", 10, 999'999, false},
                      ThrottleCase{"ClockSetBackUnchanged", -3600, 0, false},
                      ThrottleCase{"ClockSetBackWithLargeChange", -3600, 5'000'000, true},
                      ThrottleCase{"SameInstant", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The third reading is 5'000'000 bytes away from the first, enough to be stored if that were the
// one compared.
TEST(VolumeSamplesTest, ThrottleComparesWithTheNewestSampleOnly) {
    HistoryStore store(std::nullopt);
    store.record(volume("U", "/", freeBytes), at(start), 900);
    store.record(volume("U", "/", freeBytes - 5'000'000), at(start + 100), 900);
    // Unchanged against the newest (not the first) sample, and recent: skipped.
    store.record(volume("U", "/", freeBytes - 5'000'000), at(start + 200), 900);
    EXPECT_EQ(store.volumeSamples("U").size(), 2u);
}

// The difference between these two values does not fit in int64_t, so a plain signed subtraction
// would overflow. It has to count as a large change: both samples stay, though only a second
// apart.
TEST(VolumeSamplesTest, ThrottleSurvivesExtremeStoredValues) {
    HistoryStore store(std::nullopt);
    store.record(volume("U", "/", std::numeric_limits<int64_t>::min()), at(start), 900);
    store.record(volume("U", "/", std::numeric_limits<int64_t>::max()), at(start + 1), 900);
    EXPECT_EQ(store.volumeSamples("U").size(), 2u);
}

TEST(VolumeSamplesTest, VolumesAreKeyedByUuidElseMountPath) {
    HistoryStore store(std::nullopt);
    store.record(volume(std::nullopt, "/media/a", 1), at(start), 900);
    store.record(volume(std::nullopt, "/media/b", 1), at(start), 900);
    store.record(volume("U", "/media/c", 1), at(start), 900);
    // Same UUID at another mount path, so it joins the sample from /media/c. Free space differs by
    // 8'999'999 bytes, which keeps the throttle from dropping it one second later.
    store.record(volume("U", "/mnt/elsewhere", 9'000'000), at(start + 1), 900);
    EXPECT_EQ(store.volumeSamples("/media/a").size(), 1u);
    EXPECT_EQ(store.volumeSamples("/media/b").size(), 1u);
    EXPECT_EQ(store.volumeSamples("U").size(), 2u);
    EXPECT_TRUE(store.volumeSamples("/media/c").empty());
}

TEST(VolumeSamplesTest, ReadsOldestFirstFromAnOptionalStartWithFieldsIntact) {
    HistoryStore store(std::nullopt);
    VolumeInfo info = volume("U", "/", freeBytes);
    info.name = "";
    // Written out of order; the fraction of a second is kept.
    for (const double t : {start + 7200.25, start, start + 3600.5}) {
        // Grows in the order of recording, not of time: the reading at `start` is recorded second,
        // hence freeBytes + 20'000'000 in the sample that comes back first.
        info.available += 10'000'000;
        store.record(info, at(t), 0);
    }
    const std::vector<VolumeSample> all = store.volumeSamples("U");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (VolumeSample{at(start), "U", "", 100'000'000'000, freeBytes + 20'000'000}));
    EXPECT_DOUBLE_EQ(all[1].id(), start + 3600.5);
    EXPECT_DOUBLE_EQ(all[2].id(), start + 7200.25);
    // The start is inclusive: the sample at exactly start + 3600.5 is returned.
    const std::vector<VolumeSample> recent = store.volumeSamples("U", at(start + 3600.5));
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent.front(), all[1]);
}

TEST(VolumeSamplesTest, UsedSpaceIsNeverNegative) {
    EXPECT_EQ((VolumeSample{at(start), "U", "", 100, 30}).used(), 70);
    EXPECT_EQ((VolumeSample{at(start), "U", "", 100, 130}).used(), 0);
}

// The earliest time counts, not the first one recorded: OTHER comes second but lies at start +
// 100.5. A store that is new or erased has no start.
TEST(VolumeSamplesTest, MonitoringStartsWithTheOldestSampleOfAnyVolume) {
    HistoryStore store(std::nullopt);
    EXPECT_EQ(store.monitoringStart(), std::nullopt);
    store.record(volume("STARTUP", "/", 1), at(start + 500), 900);
    store.record(volume("OTHER", "/media/x", 1), at(start + 100.5), 900);
    EXPECT_EQ(store.monitoringStart(), at(start + 100.5));
    store.eraseAll();
    EXPECT_EQ(store.monitoringStart(), std::nullopt);
}

TEST(FolderSampleTest, IdIsThePathFollowedByShortestSeconds) {
    EXPECT_EQ((FolderSample{at(1'700'000'000), "/data", 0, 0, 0}).id(), "/data1700000000.0");
    EXPECT_EQ((FolderSample{at(1'700'000'000.25), "/data", 0, 0, 0}).id(), "/data1700000000.25");
    EXPECT_EQ((FolderSample{at(0.5), "/d", 0, 0, 0}).id(), "/d0.5");
}

} // namespace
} // namespace pelx
