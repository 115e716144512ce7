/*
 * Checks how running programs are turned into application identifiers. The name parsers
 * desktopFileId and snapName are tested on bare unit names, and bundleIdentifier on paths inside
 * .app folders. identifiers combines these sources over a proc folder, which the tests build from
 * symlinks and small cgroup files so that the outcome does not depend on the machine; one last
 * test reads the real one.
 */
#include "Platform/Bundles/RunningApplications.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Support/TempDir.h"

namespace pelx {
namespace {

// The identifier goes into the XML unescaped, so it must not contain markup characters such as &
// or <.
std::string infoPlist(const std::string& identifier) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)" +
           identifier + "</string></dict></plist>";
}

// In a scope the part after the last dash is dropped, and without such a part there is no id, as
// with app-noscope.scope. In a service the part from @ on is dropped, and it may be missing.
// Splitting has to come before \x2d is decoded to a dash, or xdg-user-dirs would be cut at its own
// dashes. A D-Bus prefix such as dbus-:1.2- is removed after decoding.
TEST(RunningApplicationsTest, DesktopFileIdsFromApplicationUnits) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"app-gnome-org.gnome.Terminal-1234.scope", "org.gnome.Terminal"},
        {"app-flatpak-org.mozilla.firefox-5678.scope", "org.mozilla.firefox"},
        {"app-org.kde.konsole-3c1d.scope", "org.kde.konsole"},
        {"app-org.kde.konsole@12ab.service", "org.kde.konsole"},
        {"app-gnome-org.example.Editor@autostart.service", "org.example.Editor"},
        {"app-gnome-xdg\\x2duser\\x2ddirs-1234.scope", "xdg-user-dirs"},
        {"app-dbus\\x2d:1.2\\x2dorg.gnome.Nautilus@0.service", "org.gnome.Nautilus"},
        {"app-firefox.service", "firefox"},
        {"app-noscope.scope", std::nullopt},
        {"cron.service", std::nullopt},
        {"session-2.scope", std::nullopt},
        {"app.slice", std::nullopt},
        {"app-gnome-x-1.mount", std::nullopt},
    };
    for (const auto& [unit, id] : cases) EXPECT_EQ(RunningApplications::desktopFileId(unit), id) << unit;
}

TEST(RunningApplicationsTest, HostileUnitNamesGiveNoIdOrAnExactOne) {
    // An id that would be empty is reported as none. Incomplete escapes such as \x4 stay literal,
    // while \x41\x2f decodes to "A/". In app-gnome-a-b-c-1.scope only the leading gnome and the
    // trailing 1 are removed, so the inner dashes survive.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"app-.scope", std::nullopt},
        {"app--.scope", std::nullopt},
        {"app-x-.scope", "x"},
        {"app-.service", std::nullopt},
        {"app-@.service", std::nullopt},
        {"app-dbus\\x2d:1.2.service", std::nullopt},
        {"app-a\\x.service", "a\\x"},
        {"app-a\\x4.service", "a\\x4"},
        {"app-a\\x41\\x2f.service", "aA/"},
        {"app-gnome-a-b-c-1.scope", "a-b-c"},
    };
    for (const auto& [unit, id] : cases) EXPECT_EQ(RunningApplications::desktopFileId(unit), id) << unit;
}

TEST(RunningApplicationsTest, SnapNamesFromSnapUnits) {
    // The name is the piece after "snap.", and it is refused when empty or when it holds a capital
    // or a slash. snapd.service and the mount unit lack the "snap." prefix.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"snap.firefox.firefox-2f3f1a9e-6b1c-4a2e-9d1f-0c1b2a3d4e5f.scope", "firefox"},
        {"snap.spotify.spotify.service", "spotify"},
        {"snap.my-tool.daemon.service", "my-tool"},
        {"snap.Firefox.firefox-1.scope", std::nullopt},
        {"snap.firefox.scope", "firefox"},
        {"snap..x.scope", std::nullopt},
        {"snap.a/b.c.scope", std::nullopt},
        {"snapd.service", std::nullopt},
        {"snap-core22-100.mount", std::nullopt},
    };
    for (const auto& [unit, name] : cases) EXPECT_EQ(RunningApplications::snapName(unit), name) << unit;
}

TEST(RunningApplicationsTest, ReadsBundlesAndCgroupsOfEveryProcess) {
    test::TempDir dir;
    dir.writeFile("Apps/Editor.app/Contents/Info.plist", infoPlist("com.example.editor"));
    dir.writeFile("Apps/Editor.app/Contents/MacOS/editor", "");
    dir.writeFile("Apps/Plain/tool", "");
    const std::string proc = dir.makeDir("proc");
    // Builds one process folder; an empty argument leaves that file out. The lambda must return
    // void for ASSERT_EQ to compile, and a failure there leaves only the lambda, not the test.
    const auto process = [&](const std::string& pid, const std::string& exe, const std::string& cgroup) {
        dir.makeDir("proc/" + pid);
        if (!exe.empty()) {
            ASSERT_EQ(::symlink(exe.c_str(), (proc + "/" + pid + "/exe").c_str()), 0);
        }
        if (!cgroup.empty()) dir.writeFile("proc/" + pid + "/cgroup", cgroup);
    };
    // Linux appends " (deleted)" to the exe link once the program file is gone. The bundle must
    // still be found from the folders before it.
    process("100", dir / "Apps/Editor.app/Contents/MacOS/editor (deleted)",
            "0::/user.slice/session-2.scope\n");
    process("200", dir / "Apps/Plain/tool",
            "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
            "app-gnome-org.gnome.Terminal-1234.scope\n");
    // The unit is not the last part of this path, and the line for another hierarchy comes first,
    // so both the lines and the path parts have to be searched.
    process("300", "", "1:name=systemd:/x\n0::/user.slice/app-flatpak-org.mozilla.firefox-5678.scope/sub\n");
    process("400", "", "0::/system.slice/cron.service\n");
    process("450", "",
            "0::/user.slice/user-1000.slice/user@1000.service/app.slice/snap.notes.notes-1a2b.scope\n");
    process("500", "", "");
    // Not a process number, so it must be skipped. Its bundle already comes from process 100, so
    // only the id in its cgroup would reveal a mistake.
    process("self", dir / "Apps/Editor.app/Contents/MacOS/editor",
            "0::/app-gnome-org.not.a.Process-1.scope\n");
    // The set needs its parentheses, because the macro would otherwise split the braced list at
    // its commas.
    EXPECT_EQ(
        RunningApplications::identifiers(proc),
        (std::set<std::string>{"com.example.editor", "notes", "org.gnome.Terminal", "org.mozilla.firefox"}));
    EXPECT_TRUE(RunningApplications::identifiers(dir / "missing").empty());
}

TEST(RunningApplicationsTest, FifosLinksAndHugeFilesNeitherBlockNorCount) {
    test::TempDir dir;
    const std::string proc = dir.makeDir("proc");
    dir.writeFile("elsewhere/cgroup", "0::/app-gnome-org.example.Linked-1.scope\n");
    dir.makeDir("Fifo.app/Contents");
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "Fifo.app/Contents/Info.plist").c_str(), 0600), 0);
    dir.makeDir("proc/1");
    ASSERT_EQ(::mkfifo((proc + "/1/cgroup").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "Fifo.app/tool").c_str(), (proc + "/1/exe").c_str()), 0);
    dir.makeDir("proc/2");
    // Following this link would report org.example.Linked.
    ASSERT_EQ(::symlink((dir / "elsewhere/cgroup").c_str(), (proc + "/2/cgroup").c_str()), 0);
    ASSERT_EQ(::symlink("exe", (proc + "/2/exe").c_str()), 0); // a loop
    // Only the start of an endless cgroup file is read; a unit cut off at the limit is left out.
    dir.writeFile("proc/3/cgroup", std::string(1 << 20, '\n') + "0::/app-gnome-org.example.Late-1.scope\n");
    EXPECT_TRUE(RunningApplications::identifiers(proc).empty());
}

TEST(RunningApplicationsTest, TheBundleIsTheOutermostAppFolder) {
    test::TempDir dir;
    dir.writeFile("Outer.app/Contents/Info.plist", infoPlist("com.example.outer"));
    dir.writeFile("Outer.app/Contents/Helpers/Inner.app/Contents/Info.plist", infoPlist("com.example.inner"));
    // The executable itself is never created: the bundle is worked out from the path text, and
    // only Info.plist has to exist.
    EXPECT_EQ(
        RunningApplications::bundleIdentifier(dir / "Outer.app/Contents/Helpers/Inner.app/Contents/MacOS/x"),
        "com.example.outer");
    dir.writeFile("Broken.app/Contents/Info.plist", "not a property list");
    EXPECT_EQ(RunningApplications::bundleIdentifier(dir / "Broken.app/Contents/MacOS/x"), std::nullopt);
    // The bundle folder alone, with nothing below it, does not count as a program inside it.
    EXPECT_EQ(RunningApplications::bundleIdentifier(dir / "Outer.app"), std::nullopt);
    EXPECT_EQ(RunningApplications::bundleIdentifier("/usr/bin/true"), std::nullopt);
}

TEST(RunningApplicationsTest, TheRealProcIsReadWithoutTrouble) {
    // Whatever runs here, reading must finish and name no empty identifier.
    for (const std::string& id : RunningApplications::identifiers()) EXPECT_FALSE(id.empty());
}

} // namespace
} // namespace pelx
