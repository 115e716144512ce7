/*
 * Builds a registry over a temporary folder tree and checks which identifiers it answers for, both
 * directly and through the resolver it hands out. The expected results are one table, so the two
 * ways of asking are held to the same answers. A second test checks the folders used when none are
 * given.
 */
#include <gtest/gtest.h>

#include "Applications/ApplicationRegistry.h"
#include "Support/BundleFixture.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(ApplicationRegistryTest, AnswersForDesktopFilesFlatpaksAndBundles) {
    test::TempDir dir;
    dir.writeFile("share/applications/org.example.Editor.desktop", "[Desktop Entry]\n");
    dir.writeFile("share/applications/kde4/org.example.Viewer.desktop", "[Desktop Entry]\n");
    dir.writeFile("share/applications/org.example.NotDesktop.txt", "");
    dir.writeFile("more/applications/com.vendor.Tool.desktop", "");
    dir.makeDir("flatpak/app/org.example.Flat");
    test::makeBundle(dir / "Applications/Bundle.app", {{"CFBundleIdentifier", "com.vendor.bundle"}});

    // Two of the lists name a folder that does not exist; it must add no answers and not disturb
    // the folders beside it.
    const ApplicationRegistry registry(
        {{dir / "share/applications", dir / "more/applications", dir / "missing"},
         {dir / "flatpak/app", dir / "missing"},
         {dir / "Applications"}});
    struct Case {
        const char* identifier;
        bool answered;
    };
    // A subfolder becomes part of the identifier, joined by a dash:
    // kde4/org.example.Viewer.desktop answers to "kde4-org.example.Viewer", not to
    // "org.example.Viewer". Letter case is ignored, and the .desktop suffix is not part of the
    // identifier.
    const Case cases[] = {
        {"org.example.Editor", true},
        {"ORG.EXAMPLE.EDITOR", true},
        {"kde4-org.example.Viewer", true},
        {"org.example.Viewer", false},
        {"org.example.NotDesktop", false},
        {"com.vendor.Tool", true},
        {"org.example.Flat", true},
        {"com.vendor.bundle", true},
        {"com.vendor", false},
        {"org.example.Editor.desktop", false},
    };
    LeftoverFinder::Resolver resolver;
    {
        const ApplicationRegistry copy = registry;
        resolver = copy.resolver();
    }
    for (const Case& c : cases) {
        EXPECT_EQ(registry.answers(c.identifier), c.answered) << c.identifier;
        EXPECT_EQ(resolver(c.identifier), c.answered) << c.identifier; // outlives its registry
    }
}

TEST(ApplicationRegistryTest, DefaultSourcesFollowTheXdgFolders) {
    const auto sources = ApplicationRegistry::defaultSources();
    // XDG_DATA_HOME must be set where the tests run, since a std::string cannot be built from a
    // null pointer.
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_FALSE(sources.desktopFileFolders.empty());
    EXPECT_EQ(sources.desktopFileFolders.front(), dataHome + "/applications");
    EXPECT_EQ(sources.flatpakFolders,
              (std::vector<std::string>{dataHome + "/flatpak/app", "/var/lib/flatpak/app"}));
    EXPECT_EQ(sources.bundleFolders.size(), 5u);
}

} // namespace
} // namespace pelx
