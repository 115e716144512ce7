/*
 * Checks which fixed locations yield a manual hint, and in what order. One test measures real
 * files under a temporary home; the other passes its own measuring callback, so the sizes follow
 * from the order of the calls.
 */
#include <gtest/gtest.h>

#include "CleanupPlanner/CleanupCatalog.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(ManualHintsTest, ExistingLocationsWithAllocatedBytesGiveHints) {
    test::TempDir home;
    home.writeFile("Library/Developer/CoreSimulator/Devices/ABC/data", std::string(5000, 'x'));
    home.makeDir(".docker/desktop/vms"); // empty: 0 allocated bytes
    const std::vector<CleanupCatalog::ManualHint> hints = CleanupCatalog::manualHints(home.path());
    // The third location lies outside the home, so the count of one also relies on
    // /Library/Developer/CoreSimulator/Volumes being absent or empty on the machine running the
    // test.
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].owner, "Simulator devices");
    EXPECT_EQ(hints[0].path, home.path() + "/Library/Developer/CoreSimulator/Devices");
    EXPECT_EQ(hints[0].id(), hints[0].path);
    EXPECT_GT(hints[0].measurement.allocated, 0);
    EXPECT_TRUE(hints[0].guidance.starts_with("Simulators hold installed apps and their data."));
}

TEST(ManualHintsTest, HintsComeInTableOrderWhateverTheirSizes) {
    std::vector<std::string> measured;
    const auto measure = [&](const std::string& path) -> std::optional<Measurement> {
        measured.push_back(path);
        // Sizes grow with each call, 1000, 2000, 3000, so a list sorted by size, largest first,
        // would come out reversed.
        Measurement m;
        m.allocated = static_cast<int64_t>(measured.size()) * 1000;
        return m;
    };
    const std::vector<CleanupCatalog::ManualHint> hints = CleanupCatalog::manualHints("/h/", measure);
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(measured, (std::vector<std::string>{"/h//Library/Developer/CoreSimulator/Devices",
                                                  "/h//.docker/desktop/vms",
                                                  "/Library/Developer/CoreSimulator/Volumes"}));
    EXPECT_EQ(hints[0].measurement.allocated, 1000);
    EXPECT_EQ(hints[1].owner, "Docker");
    EXPECT_EQ(hints[2].owner, "Xcode simulator runtimes");
    EXPECT_EQ(hints[2].path, "/Library/Developer/CoreSimulator/Volumes");
}

} // namespace
} // namespace pelx
