#include "Applications/ApplicationInsides.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

std::vector<std::string> insidesOf(const std::string& installation) {
    return {installation + "/app", installation + "/runtime", installation + "/repo",
            installation + "/exports"};
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every installation the machine has, as written and where its links lead, and the Snap images.
TEST(ApplicationInsidesTest, EveryInstallationAndTheSnapImages) {
    test::TempDir dir;
    const test::FakeLinuxApps machine(dir);
    // The user's installation moved to another disk, left behind as a link.
    const std::string moved = std::filesystem::canonical(dir.makeDir("big/flatpak"));
    std::filesystem::create_directories(machine.home() + "/.local/share");
    std::filesystem::create_symlink(moved, machine.userFlatpak());
    const std::string extra = dir / "machine/extra-flatpak";
    machine.write("etc/flatpak/installations.d/extra.conf",
                  "[Installation \"extra\"]\nPath=" + extra + "\nDisplayName=Extra\n");
    machine.flatpak(extra, "org.example.Extra", "", "");
    const std::string declared = std::filesystem::canonical(extra);

    const std::string snapd = dir / "machine/var/lib/snapd";
    const std::vector<std::string> written =
        joined({insidesOf(machine.userFlatpak()),
                insidesOf(machine.systemFlatpak()),
                {machine.snapRoot(), snapd + "/snap", snapd + "/snaps"}});
    EXPECT_EQ(ApplicationInsides::written(machine.sources()), written);
    EXPECT_EQ(ApplicationInsides::folders(machine.sources()),
              joined({written, insidesOf(moved), insidesOf(declared)}));

    // A home chosen at launch: its own installation only, nothing of the machine.
    const ApplicationSources homeOnly = ApplicationSources::homeOnly(machine.home());
    EXPECT_EQ(ApplicationInsides::folders(homeOnly),
              joined({insidesOf(machine.userFlatpak()), insidesOf(moved)}));
}

} // namespace
} // namespace pelx
