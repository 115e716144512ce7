#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "Applications/AppInventory.h"
#include "Applications/InstalledInventory.h"
#include "Applications/LeftoverFinder.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/UserFolders.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FakeLinuxApps.h"
#include "Support/PrivateMounts.h"
#include "Support/ScopedEnvironment.h"

namespace pelx {
namespace {

const InstalledApp* find(const InstalledInventory& inventory, const std::string& id) {
    for (const InstalledApp& app : inventory.apps)
        if (app.bundleID == id) return &app;
    return nullptr;
}

/// A home where the user's entries start programs the way the desktop does: through links,
/// `Path=`, "~", autostart entries and Desktop launchers.
class StartedProgramsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};
    std::string home = machine.home();

    std::string file(const std::string& relative, const std::string& contents = "program") const {
        return machine.write(home + "/" + relative, contents);
    }
    void link(const std::string& target, const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(home + "/" + relative).parent_path());
        std::filesystem::create_symlink(target, home + "/" + relative);
    }
    /// An AppImage of `bytes` bytes at `relative` under the home, or at an absolute path.
    std::string appImage(const std::string& relative, size_t bytes = 64 << 10) const {
        std::string contents(bytes, 'x');
        contents.replace(0, 11,
                         std::string("\x7f"
                                     "ELF\x02\x01\x01\x00"
                                     "AI\x02",
                                     11));
        return machine.write(relative.starts_with('/') ? relative : home + "/" + relative, contents);
    }
    static std::string entry(const std::string& name, const std::string& more) {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + more;
    }
};

TEST(ApplicationSourcesTest, TheMachinesSearchPathAndAutostartFoldersComeFromTheEnvironment) {
    test::TempDir dir;
    test::ScopedEnvironment environment;
    environment.set("PATH", "/opt/tools/bin::relative/bin:/usr/bin");
    environment.set("XDG_CONFIG_DIRS", "/etc/xdg/custom:/etc/xdg");
    ApplicationSources sources = ApplicationSources::machine(dir.path(), {});
    EXPECT_EQ(sources.searchPath,
              (std::vector<std::string>{"/opt/tools/bin", ".", "relative/bin", "/usr/bin"}))
        << "a relative element is read from where the entry starts";
    EXPECT_EQ(sources.systemAutostartFolders,
              (std::vector<std::string>{"/etc/xdg/custom/autostart", "/etc/xdg/autostart"}));
    EXPECT_EQ(sources.userAutostartFolder, dir.path() + "/.config/autostart");
    EXPECT_EQ(sources.desktopFolder, dir.path() + "/Desktop");
    environment.set("PATH", std::nullopt);
    environment.set("XDG_CONFIG_DIRS", "");
    sources = ApplicationSources::machine(dir.path(), {});
    EXPECT_EQ(sources.searchPath, (std::vector<std::string>{"/usr/local/bin", "/usr/bin", "/bin"}));
    EXPECT_EQ(sources.systemAutostartFolders, (std::vector<std::string>{"/etc/xdg/autostart"}));
    EXPECT_TRUE(ApplicationSources::homeOnly(dir.path()).searchPath.empty())
        << "a chosen home reads no system folder";
}

/// A Desktop whose line names the home (xdg-user-dirs writes "$HOME/" for a missing folder) shows
/// the home's own launchers: "~/beta.desktop" starts a second program in Alpha's folder, which is
/// then not Alpha's own. The Desktop stays off as a folder; a Desktop elsewhere leaves the home's
/// "*.desktop" unread.
TEST(DesktopLaunchersTest, TheLaunchersOfADesktopThatIsTheHomeCount) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& home, const test::TempDir& root)> line;
        bool counted;
    };
    const Case cases[] = {
        {"$HOME/", [](const std::string&, const test::TempDir&) { return std::string("$HOME/"); }, true},
        {"$HOME", [](const std::string&, const test::TempDir&) { return std::string("$HOME"); }, true},
        {"the home written out", [](const std::string& home, const test::TempDir&) { return home + "/"; },
         true},
        {"a link to the home",
         [](const std::string& home, const test::TempDir& root) {
             std::filesystem::create_directory_symlink(home, root / "linked-home");
             return root / "linked-home";
         },
         true},
        {"a Desktop of its own",
         [](const std::string&, const test::TempDir&) { return std::string("$HOME/Desk"); }, false},
    };
    for (const Case& c : cases) {
        test::TempDir root;
        const test::FakeLinuxApps machine(root);
        const std::string home = machine.home();
        machine.write(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + c.line(home, root) + "\"\n");
        machine.write(home + "/opt/alpha/alpha", "program");
        machine.write(home + "/opt/alpha/beta", "program");
        machine.userEntry("alpha", "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha/alpha\n");
        machine.write(home + "/beta.desktop",
                      "[Desktop Entry]\nType=Application\nName=Beta\nExec=~/opt/alpha/beta\n");

        const ApplicationSources sources = machine.sources();
        EXPECT_EQ(sources.desktopFolder, c.counted ? home : home + "/Desk") << c.name;
        EXPECT_EQ(platform::UserFolders::of(home).desktop,
                  c.counted ? std::nullopt : std::optional(home + "/Desk"))
            << c.name;
        const InstalledInventory inventory = InstalledInventory::discover(sources, "");
        const InstalledApp* alpha = find(inventory, "alpha");
        ASSERT_TRUE(alpha) << c.name;
        EXPECT_EQ(alpha->companion, c.counted ? "" : home + "/opt/alpha") << c.name;
        EXPECT_EQ(alpha->programFolder, c.counted ? home + "/opt/alpha" : "") << c.name;
    }
}

/// Each program folder is judged with every program the user's entries may start: none of these
/// folders is Alpha's (or Lambda's...) own, because another entry starts a program in it.
TEST_F(StartedProgramsTest, AFolderHoldingAProgramAnyEntryStartsIsNotOneProgramsOwn) {
    struct Case {
        const char* folder; ///< under ~/opt, holding a program of that name
        const char* other;  ///< the other program, under the home
        std::string where;  ///< what starts it: "menu", "autostart" or "desktop"
        std::string body;   ///< the other entry's keys
    };
    const Case cases[] = {
        {"alpha", "opt/alpha/beta", "menu", "Exec=beta %U\nNoDisplay=true\n"},
        {"lambda", "opt/lambda/mu", "menu", "Exec=./mu\nPath=" + home + "/opt/lambda\n"},
        {"gamma", "opt/gamma/delta", "menu", "Exec=~/opt/gamma/delta\nHidden=true\n"},
        {"kappa", "opt/kappa/sync", "autostart", "Exec=" + home + "/opt/kappa/sync\n"},
        {"omicron", "opt/omicron/iota", "desktop",
         "Exec=env GDK_SCALE=2 \"" + home + "/opt/omicron/iota\"\n"},
        {"sigma", "opt/sigma/tau", "menu", "Exec=flatpak run org.example.Tau\nTryExec=~/opt/sigma/tau\n"},
    };
    link(home + "/opt/alpha/beta", ".local/bin/beta");
    file("opt/alpha/beta-data/work.db");
    for (const Case& c : cases) {
        const std::string name = c.folder;
        file("opt/" + name + "/" + name);
        file(c.other);
        machine.userEntry(name, entry(name, "Exec=" + home + "/opt/" + name + "/" + name + "\n"));
        const std::string other = "other-" + name;
        const std::string body = entry("Other " + name, c.body);
        if (c.where == "menu") machine.userEntry(other, body);
        if (c.where == "autostart") file(".config/autostart/" + other + ".desktop", body);
        if (c.where == "desktop") file("Desktop/" + other + ".desktop", body);
    }
    // The control: a folder nothing else names is the program's own.
    file("opt/solo/solo");
    machine.userEntry("solo", entry("Solo", "Exec=" + home + "/opt/solo/solo\n"));

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    for (const Case& c : cases) {
        const InstalledApp* app = find(inventory, c.folder);
        ASSERT_TRUE(app) << c.folder;
        EXPECT_EQ(app->companion, "") << c.folder << " holds " << c.other;
        EXPECT_EQ(app->programFolder, home + "/opt/" + c.folder) << c.folder;
    }
    const InstalledApp* solo = find(inventory, "solo");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->companion, home + "/opt/solo");
}

/// Every way an entry may start a program, read against Alpha alone in ~/opt/alpha. A second entry
/// of Alpha's own, through a launcher, a shell or its folder, leaves the folder Alpha's, one row
/// with both entries; Beta's entry naming anything in the folder, or starting there, leaves it
/// only named.
TEST(StartedProgramFormsTest, WhateverAnEntryMayStartCountsButTheProgramItself) {
    struct Form {
        const char* what;
        bool alphas;                                                 ///< the entry is Alpha's own
        bool own;                                                    ///< ~/opt/alpha stays Alpha's own folder
        std::string where;                                           ///< "menu" or "autostart"
        std::string keys;                                            ///< the entry's keys after its name
        std::vector<std::string> files = {};                         ///< under the home
        std::vector<std::pair<std::string, std::string>> links = {}; ///< target, link; under the home
        std::vector<std::pair<std::string, std::string>> scripts = {}; ///< under the home, and its text
    };
    const Form forms[] = {
        {"nice, autostart", true, true, "autostart", "Exec=nice -n 5 ~/opt/alpha/alpha --tray\n"},
        {"prime-run", true, true, "menu", "Exec=prime-run ~/opt/alpha/alpha\n"},
        {"gamemoderun by name",
         true,
         true,
         "menu",
         "Exec=gamemoderun alpha\n",
         {},
         {{"opt/alpha/alpha", ".local/bin/alpha"}}},
        {"cd in sh -c", true, true, "menu", "Exec=sh -c \"cd ~/opt/alpha && ./alpha\"\n"},
        {"relative to Path=", true, true, "menu", "Exec=./alpha --mode edit\nPath=~/opt/alpha\n"},
        {"Path= its bin",
         true,
         true,
         "menu",
         "Exec=../alpha\nPath=~/opt/alpha/bin\n",
         {"opt/alpha/bin/.keep"}},
        {"a link on the way inside its folder",
         true,
         true,
         "menu",
         "Exec=~/opt/alpha/current/alpha\n",
         {},
         {{".", "opt/alpha/current"}}},
        {"gamemoderun by name, linked in",
         false,
         false,
         "menu",
         "Exec=gamemoderun beta\n",
         {"opt/alpha/beta"},
         {{"opt/alpha/beta", ".local/bin/beta"}}},
        {"java -jar from Path=",
         false,
         false,
         "menu",
         "Exec=java -jar beta.jar\nPath=~/opt/alpha\n",
         {"opt/alpha/beta.jar"}},
        {"python3 from Path=",
         false,
         false,
         "menu",
         "Exec=python3 beta.py\nPath=~/opt/alpha\n",
         {"opt/alpha/beta.py", "opt/alpha/beta-data/work.db"}},
        {"Path= itself", false, false, "menu", "Exec=beta\nPath=~/opt/alpha\n"},
        {"env -C", false, false, "autostart", "Exec=env -C ~/opt/alpha beta\n"},
        {"$HOME in sh -c",
         false,
         false,
         "menu",
         "Exec=sh -c 'beta --data \"$HOME/opt/alpha/beta-data\"'\n",
         {"opt/alpha/beta-data/work.db"}},
        {"${HOME} in sh -c",
         false,
         false,
         "menu",
         "Exec=sh -c 'beta < ${HOME}/opt/alpha/beta-data/work.db'\n",
         {"opt/alpha/beta-data/work.db"}},
        {"the link in the middle of a chain",
         false,
         false,
         "menu",
         "Exec=beta\n",
         {"tools/beta-real"},
         {{"tools/beta-real", "opt/alpha/beta"}, {"opt/alpha/beta", ".local/bin/beta"}}},
        {"a desktop action",
         false,
         false,
         "menu",
         "Exec=beta\n[Desktop Action edit]\nExec=~/opt/alpha/beta --edit\n",
         {"opt/alpha/beta"}},
        // Held by the word read against Path=: Path= itself names no place in Alpha's folder.
        {"java -jar from Path= above",
         false,
         false,
         "menu",
         "Exec=java -jar alpha/beta.jar\nPath=~/opt\n",
         {"opt/alpha/beta.jar"}},
        {"python3 from Path= above",
         false,
         false,
         "menu",
         "Exec=python3 alpha/beta.py\nPath=~/opt\n",
         {"opt/alpha/beta.py"}},
        // Lists inside a word.
        {"env PATH=…:~/opt/alpha",
         false,
         false,
         "menu",
         "Exec=env PATH=/usr/local/bin:/usr/bin:~/opt/alpha beta\n",
         {"opt/alpha/beta"}},
        {"PATH= added in sh -c",
         false,
         false,
         "menu",
         "Exec=sh -c 'PATH=\"$PATH:$HOME/opt/alpha/bin\" exec beta'\n",
         {"opt/alpha/bin/beta"}},
        {"java -cp list",
         false,
         false,
         "menu",
         "Exec=java -cp /usr/share/java/x.jar:~/opt/alpha/beta.jar Main\n",
         {"opt/alpha/beta.jar"}},
        {"LD_LIBRARY_PATH list", false, false, "menu",
         "Exec=env LD_LIBRARY_PATH=/usr/lib:~/opt/alpha ~/opt/gamma/gamma\n"},
        {"--config=~/…",
         false,
         false,
         "menu",
         "Exec=beta --config=~/opt/alpha/beta.ini\n",
         {"opt/alpha/beta.ini"}},
        // Scripts the entry runs.
        {"a wrapper script in ~/.local/bin",
         false,
         false,
         "menu",
         "Exec=beta %F\n",
         {"opt/alpha/beta"},
         {},
         {{".local/bin/beta", "#!/bin/sh\n# Beta's launcher\nexec \"$HOME/opt/alpha/beta\" \"$@\"\n"}}},
        {"a script without #!",
         false,
         false,
         "autostart",
         "Exec=~/tools/beta-start\n",
         {"opt/alpha/beta"},
         {},
         {{"tools/beta-start", "cd ~/opt/alpha && ./beta\n"}}},
        {"$0 through a link",
         false,
         false,
         "menu",
         "Exec=beta\n",
         {"opt/alpha/beta"},
         {{"tools/beta-start", ".local/bin/beta"}},
         {{"tools/beta-start", "exec \"$(dirname \"$(readlink -f \"$0\")\")/../opt/alpha/beta\"\n"}}},
        {"three scripts deep",
         false,
         false,
         "menu",
         "Exec=~/tools/s1\n",
         {"opt/alpha/beta"},
         {},
         {{"tools/s1", "exec ~/tools/s2\n"},
          {"tools/s2", "exec ~/tools/s3 \"$@\"\n"},
          {"tools/s3", "exec ~/opt/alpha/beta\n"}}},
        // Every shell's -c string, and substitutions inside quotes.
        {"$(…) inside quotes",
         false,
         false,
         "menu",
         "Exec=sh -c 'cd \"$(dirname ~/opt/alpha/beta)\" && ./beta'\n",
         {"opt/alpha/beta"}},
        {"fish -c", false, false, "menu", "Exec=fish -c 'cd ~/opt/alpha; ./beta'\n", {"opt/alpha/beta"}},
        {"tcsh -c", false, false, "menu", "Exec=tcsh -c 'cd ~/opt/alpha && ./beta'\n", {"opt/alpha/beta"}},
        {"a file URL",
         false,
         false,
         "menu",
         "Exec=xdg-open file://@HOME@/opt/alpha/beta%20notes.html\n",
         {"opt/alpha/beta notes.html"}},
        // Words as the shell expands them.
        {"$0 after the string",
         false,
         false,
         "menu",
         "Exec=sh -c \"$(dirname $0)/beta\" ~/opt/alpha/alpha\n",
         {"opt/alpha/beta"}},
        {"$USER",
         false,
         false,
         "menu",
         "Exec=sh -c 'exec @PARENT@/$USER/opt/alpha/beta'\n",
         {"opt/alpha/beta"}},
        {"${NAME:-default}",
         false,
         false,
         "menu",
         "Exec=sh -c 'exec \"${BETA_HOME:-$HOME/opt/alpha}/beta\"'\n",
         {"opt/alpha/beta"}},
        {"python3 -c's strings",
         false,
         false,
         "menu",
         "Exec=python3 -c 'import os; os.execv(os.path.expanduser(\"~/opt/alpha/beta\"), [\"beta\"])'\n",
         {"opt/alpha/beta"}},
        // A wrapper script of Alpha's own starts Alpha alone.
        {"Alpha's wrapper script, autostart",
         true,
         true,
         "autostart",
         "Exec=alpha-start --tray\n",
         {},
         {},
         {{".local/bin/alpha-start", "#!/bin/sh\nexec ~/opt/alpha/alpha \"$@\"\n"}}},
        // What Alpha's own entry names besides Alpha counts too.
        {"Alpha's entry naming more than Alpha",
         true,
         false,
         "menu",
         "Exec=~/opt/alpha/alpha ~/opt/alpha/beta.py\n",
         {"opt/alpha/beta.py"}},
    };
    for (const Form& form : forms) {
        test::TempDir dir;
        test::FakeLinuxApps machine{dir};
        const std::string home = machine.home();
        const std::string folder = home + "/opt/alpha";
        for (const char* program : {"opt/alpha/alpha", "opt/alpha/beta", "tools/beta-real"}) {
            bool used = std::string(program) == "opt/alpha/alpha";
            for (const std::string& file : form.files) used = used || file == program;
            if (used) ::chmod(machine.write(home + "/" + program, "program").c_str(), 0755);
        }
        for (const std::string& file : form.files)
            if (!std::filesystem::exists(home + "/" + file)) machine.write(home + "/" + file, "data");
        for (const auto& [name, text] : form.scripts)
            ::chmod(machine.write(home + "/" + name, text).c_str(), 0755);
        for (const auto& [target, name] : form.links) {
            std::filesystem::create_directories(std::filesystem::path(home + "/" + name).parent_path());
            std::filesystem::create_symlink(target == "." ? target : home + "/" + target, home + "/" + name);
        }
        machine.userEntry("alpha",
                          "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha/alpha %U\n");
        const std::string id = form.alphas ? "alpha-second" : "beta";
        std::string body = "[Desktop Entry]\nType=Application\nName=Second\n" + form.keys;
        for (const auto& [mark, value] :
             {std::pair<std::string, std::string>("@HOME@", home), {"@PARENT@", parentPath(home)}})
            if (const size_t at = body.find(mark); at != std::string::npos)
                body.replace(at, mark.size(), value);
        const std::string second = form.where == "menu"
                                       ? machine.userEntry(id, body)
                                       : machine.write(home + "/.config/autostart/" + id + ".desktop", body);

        const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
        const InstalledApp* alpha = find(inventory, "alpha");
        ASSERT_TRUE(alpha) << form.what;
        EXPECT_EQ(alpha->companion, form.own ? folder : "") << form.what;
        EXPECT_EQ(alpha->programFolder, form.own ? "" : folder) << form.what;
        // What "Select Application Only" takes: the folder whole, or nothing of it.
        std::vector<std::string> taken;
        for (const CleanupItem& item : AppInventory::uninstallItems(*alpha, {})) taken.push_back(item.path);
        EXPECT_EQ(std::ranges::count(taken, folder), form.own ? 1 : 0) << form.what;
        EXPECT_EQ(std::ranges::count_if(
                      taken, [&](const std::string& path) { return path.starts_with(folder + "/"); }),
                  0)
            << form.what;
        if (form.alphas && form.where == "menu") {
            EXPECT_EQ(find(inventory, id), nullptr) << form.what << ": one row";
            EXPECT_NE(std::ranges::find(alpha->entries, second), alpha->entries.end()) << form.what;
        }
    }
}

/// With HOME reached through a link, an entry that writes the real path names the same program.
TEST_F(StartedProgramsTest, ALinkedHomeIsJudgedWhereItLeads) {
    file("opt/alpha/alpha");
    file("opt/alpha/beta");
    const std::string linked = dir / "linked-home";
    std::filesystem::create_symlink(home, linked);
    machine.userEntry("alpha", entry("Alpha", "Exec=" + linked + "/opt/alpha/alpha\n"));
    machine.userEntry("beta", entry("Beta", "Exec=" + home + "/opt/alpha/beta\n"));
    file("opt/solo/solo");
    machine.userEntry("solo", entry("Solo", "Exec=~/opt/solo/solo\n"));
    ApplicationSources sources = machine.sources();
    sources.home = linked;
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const InstalledApp* alpha = find(inventory, "alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->companion, "");
    EXPECT_EQ(alpha->programFolder, home + "/opt/alpha");
    const InstalledApp* solo = find(inventory, "solo");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->companion, home + "/opt/solo");
}

/// An AppImage started through a link, `env`, `sh -c` or "~" is one row the size of its file;
/// "Select Application Only" takes the file and the link when the file is the user's to move, and
/// every menu entry that starts it (each would start nothing without it). With the data, each is
/// taken once, and a menu entry is never said to be settings and data.
TEST_F(StartedProgramsTest, AnAppImageStartedThroughALinkIsOneRowOfItsRealFile) {
    const std::string zettlr = appImage("opt/Zettlr-3.0.2-x86_64.AppImage", 256 << 10);
    link(zettlr, "Applications/Zettlr.AppImage");
    const std::string zettlrEntry =
        machine.userEntry("zettlr", entry("Zettlr", "Exec=~/Applications/Zettlr.AppImage %U\n"));
    const std::string openEntry = machine.userEntry(
        "zettlr-open", entry("Zettlr Open", "Exec=env A=1 " + home + "/Applications/Zettlr.AppImage\n"));
    file(".config/Zettlr.AppImage/settings.json");
    const std::string krita = appImage("Applications/Krita-5.2.1-x86_64.AppImage");
    const std::string kritaEntry = machine.userEntry(
        "krita", entry("Krita", "Exec=sh -c \"~/Applications/Krita-5.2.1-x86_64.AppImage\"\n"));
    const std::string safeEntry =
        machine.userEntry("krita-safe", entry("Krita Safe", "Exec=" + krita + " --safe-mode\n"));
    // Not the user's to move: only the link goes, with its entry.
    const std::string shared = appImage(machine.root() + "/shared/Tool.AppImage");
    ASSERT_EQ(::chown(shared.c_str(), test::unprivilegedUid(), test::unprivilegedGid()), 0);
    link(shared, "Applications/Tool.AppImage");
    const std::string toolEntry =
        machine.userEntry("tool", entry("Tool", "Exec=" + home + "/Applications/Tool.AppImage\n"));

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    const auto rows = [&](const std::string& name) {
        return std::ranges::count(inventory.apps, name, &InstalledApp::name);
    };
    EXPECT_EQ(rows("Zettlr") + rows("Zettlr Open"), 1);
    EXPECT_EQ(rows("Krita") + rows("Krita Safe"), 1);
    EXPECT_EQ(rows("Tool"), 1);
    AppInventory::InventoryEnvironment environment;
    environment.measure = Measure::item;
    environment.signature = [](const std::string&) { return SignatureInfo{}; };
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    const auto taken = [](const std::vector<CleanupItem>& items) {
        std::vector<std::string> paths;
        for (const CleanupItem& item : items) paths.push_back(item.path);
        return paths;
    };
    const auto reasons = [](const std::vector<CleanupItem>& items) {
        std::vector<std::string> said;
        for (const CleanupItem& item : items)
            said.push_back(item.reason.substr(0, item.reason.find(" of ")) + ": " + item.consequence);
        return said;
    };
    const std::string appImageItem =
        "AppImage: " + L("The application is no longer installed. Your documents are not touched.");
    const std::string entryItem =
        "Menu entry: " + L("The application is no longer installed. Your documents are not touched.");

    const InstalledApp* image = find(inventory, "Zettlr.AppImage");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->source, AppSource::appImage);
    EXPECT_TRUE(image->listed);
    EXPECT_EQ(image->path, zettlr);
    EXPECT_EQ(image->companion, home + "/Applications/Zettlr.AppImage");
    const InstalledApp measured = AppInventory::measure(*image, environment);
    ASSERT_TRUE(measured.measurement);
    EXPECT_GE(measured.measurement->logical, 256 << 10);
    std::vector<CleanupItem> items = AppInventory::uninstallItems(measured, {});
    EXPECT_EQ(taken(items), (std::vector<std::string>{zettlr, home + "/Applications/Zettlr.AppImage",
                                                      zettlrEntry, openEntry}));
    EXPECT_EQ(reasons(items), (std::vector<std::string>{appImageItem, appImageItem, entryItem, entryItem}));
    // With the data: the entries are associated files too, taken once as the AppImage's.
    items = AppInventory::uninstallItems(measured, AppInventory::associatedFiles(measured, home));
    EXPECT_EQ(taken(items),
              (std::vector<std::string>{zettlr, home + "/Applications/Zettlr.AppImage", zettlrEntry,
                                        openEntry, home + "/.config/Zettlr.AppImage"}));

    const InstalledApp* kritaRow = find(inventory, "Krita-5.2.1-x86_64.AppImage");
    ASSERT_TRUE(kritaRow);
    EXPECT_EQ(kritaRow->path, krita);
    items = AppInventory::uninstallItems(AppInventory::measure(*kritaRow, environment), {});
    EXPECT_EQ(taken(items), (std::vector<std::string>{krita, kritaEntry, safeEntry}));
    EXPECT_EQ(reasons(items), (std::vector<std::string>{appImageItem, entryItem, entryItem}));

    const InstalledApp* tool = find(inventory, "Tool.AppImage");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->path, home + "/Applications/Tool.AppImage");
    EXPECT_EQ(tool->programFolder, shared) << "names where the file is";
    const InstalledApp measuredTool = AppInventory::measure(*tool, environment);
    ASSERT_TRUE(measuredTool.measurement);
    EXPECT_GE(measuredTool.measurement->logical, 64 << 10) << "sized as its file";
    items = AppInventory::uninstallItems(measuredTool, {});
    EXPECT_EQ(taken(items), (std::vector<std::string>{home + "/Applications/Tool.AppImage", toolEntry}));
    ASSERT_FALSE(items.empty());
    EXPECT_LT(items[0].measurement.logical, 64 << 10) << "the link is measured as itself";
}

/// With its data, a program's other menu entry is said to be a menu entry, not settings and data.
TEST_F(StartedProgramsTest, AMenuEntryAmongTheDataIsSaidToBeOne) {
    const std::string tool = file(".local/opt/tool/tool");
    const std::string toolEntry = machine.userEntry("tool", entry("Tool", "Exec=" + tool + "\n"));
    const std::string safeEntry =
        machine.userEntry("tool-safe", entry("Tool Safe", "Exec=" + tool + " --safe\n"));
    const std::string settings = file(".config/tool/settings.json", std::string(8192, 's'));

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    const InstalledApp* row = find(inventory, "tool");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->entries, std::vector<std::string>{safeEntry});
    std::map<std::string, std::string> said;
    for (const CleanupItem& item :
         AppInventory::uninstallItems(*row, AppInventory::associatedFiles(*row, home)))
        said[item.path] = item.reason + " " + item.consequence;
    EXPECT_EQ(said[safeEntry], L("Menu entry of %@ (%@).", "Tool", "tool") + " " +
                                   L("The menu no longer shows this entry. Your documents are not touched."));
    EXPECT_EQ(
        said[home + "/.config/tool"],
        L("Found in %@ for %@.", "~/.config", "Tool") + " " +
            L("Settings and local data of the application stored here are lost. A later reinstall starts "
              "fresh."));
    EXPECT_TRUE(said.contains(toolEntry));
    EXPECT_EQ(said.size(), 4u) << "the entry, the program's folder and the two files";
}

/// Data named after a program the user's entries start is no leftover, wherever it lies.
TEST_F(StartedProgramsTest, DataNamedAfterAStartedProgramIsNoLeftover) {
    file("opt/Zettlr/zettlr");
    machine.userEntry("zettlr", entry("Zettlr Markdown", "Exec=" + home + "/opt/Zettlr/zettlr\n"));
    appImage("opt/Logseq-linux-x64-0.10.9.AppImage");
    machine.userEntry("logseq",
                      entry("Logseq Desktop", "Exec=env LANG=C ~/opt/Logseq-linux-x64-0.10.9.AppImage\n"));
    file(".config/com.zettlr.Zettlr/settings.json", std::string(8192, 'x'));
    file(".config/com.logseq.Logseq/settings.json", std::string(8192, 'x'));
    file(".config/com.gone.Gonezo/settings.json", std::string(8192, 'x'));

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    const LeftoverFinder::HomeSearch search = LeftoverFinder::findInHome(inventory, home, 0, {});
    std::vector<std::string> leftovers;
    for (const Leftover& leftover : search.leftovers) leftovers.push_back(leftover.identifier);
    EXPECT_EQ(leftovers, (std::vector<std::string>{"com.gone.Gonezo"}));
}

/// Data named after a regular file any entry names, whatever starts it (`nice`, `java -jar`, an
/// interpreter, relative to `Path=`, a system autostart entry), is no leftover: the file's name,
/// as written and where it leads, less a program's extension. A folder, a missing file or a short
/// name gives none.
TEST_F(StartedProgramsTest, DataNamedAfterAFileAnEntryStartsIsNoLeftover) {
    struct Case {
        const char* data;  ///< under the home
        std::string file;  ///< made under the home
        std::string entry; ///< the keys of the entry naming it; none: named by the case before
        bool systemAutostart = false;
        bool leftover = false;
    };
    const Case cases[] = {
        {".config/org.example.Beta", "opt/beta/betarun", "Exec=nice -n 5 ~/.local/bin/beta\n"},
        {".config/org.example.Betarun", "", ""}, // where the link above leads
        {".local/share/io.gamma.Gamma", "opt/gamma/gamma.jar",
         "Exec=java -jar " + home + "/opt/gamma/gamma.jar %U\n"},
        {".config/com.delta.Delta", "opt/delta/lib/Delta.JAR",
         "Path=~/opt/delta\nExec=java -jar lib/Delta.JAR\n"},
        {".config/org.epsilon.Epsilon", "opt/epsilon/epsilon.py", "Exec=python3 ~/opt/epsilon/epsilon.py\n",
         true},
        {".config/org.example.Zetafolder", "opt/zetafolder/readme", "Exec=runner --data ~/opt/zetafolder\n",
         false, true},
        {".config/com.example.Theta", "", "Exec=java -jar ~/opt/eta/theta.jar\n", false, true},
        {".config/org.example.Iot", "opt/iot/iot.sh", "Exec=sh ~/opt/iot/iot.sh\n", false, true},
        // Bare words, found where the desktop would find them.
        {".config/org.example.Kappa", ".local/bin/kappa", "Exec=nice kappa\n"},
        {".local/share/io.lambda.Lambda", "opt/lambda/lambda.jar",
         "Path=~/opt/lambda\nExec=java -jar lambda.jar\n"},
    };
    link(home + "/opt/beta/betarun", ".local/bin/beta");
    int n = 0;
    for (const Case& c : cases) {
        if (!c.file.empty()) file(c.file);
        file(std::string(c.data) + "/settings.json", std::string(8192, 'x'));
        if (c.entry.empty()) continue;
        const std::string id = "runner" + std::to_string(n++);
        if (c.systemAutostart)
            machine.write("etc/xdg/autostart/" + id + ".desktop", entry("Runner", c.entry));
        else
            machine.userEntry(id, entry("Runner", c.entry));
    }
    ApplicationSources sources = machine.sources();
    sources.systemAutostartFolders = {machine.root() + "/etc/xdg/autostart"};

    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const LeftoverFinder::HomeSearch search = LeftoverFinder::findInHome(inventory, home, 0, {});
    for (const Case& c : cases)
        EXPECT_EQ(std::ranges::count(search.leftovers, home + "/" + c.data, &Leftover::path),
                  c.leftover ? 1 : 0)
            << c.data;
}

/// A program outside the home that a user's entry starts is only named, never taken, and sized as
/// its real file (links followed), not as its entry; a missing one leaves the entry's size.
TEST_F(StartedProgramsTest, AProgramOutsideTheHomeIsSizedAsItsFile) {
    const std::string foo = machine.write("opt/Foo/foo", std::string(504 << 10, 'f'));
    std::filesystem::create_directories(machine.root() + "/usr/bin");
    std::filesystem::create_symlink(foo, machine.root() + "/usr/bin/foo");
    const std::string fooEntry =
        machine.userEntry("foo", entry("Foo", "Exec=" + machine.root() + "/usr/bin/foo %U\n"));
    const std::string goneEntry =
        machine.userEntry("gone", entry("Gone", "Exec=" + machine.root() + "/opt/Gone/gone\n"));
    file(".config/Foo/settings.json", std::string(8192, 's'));

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    AppInventory::InventoryEnvironment environment;
    environment.measure = Measure::item;
    environment.signature = [](const std::string&) { return SignatureInfo{}; };
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    const InstalledApp* row = find(inventory, "foo");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->companion, "");
    EXPECT_FALSE(row->isRemovableFile());
    const InstalledApp measured = AppInventory::measure(*row, environment);
    ASSERT_TRUE(measured.measurement);
    EXPECT_GE(measured.measurement->logical, 504 << 10) << "the program, not its entry";
    for (const CleanupItem& item :
         AppInventory::uninstallItems(measured, AppInventory::associatedFiles(measured, home)))
        EXPECT_TRUE(item.path.starts_with(home + "/")) << item.path << " is not the user's to take";

    const InstalledApp* gone = find(inventory, "gone");
    ASSERT_TRUE(gone);
    const auto goneSize = AppInventory::measure(*gone, environment).measurement;
    ASSERT_TRUE(goneSize);
    EXPECT_EQ(goneSize->logical, static_cast<int64_t>(std::filesystem::file_size(goneEntry)));
}

/// A program outside the home on a disk that does not answer (a silent FUSE mount, in a private
/// mount namespace) has an unknown size, found without waiting; skipped where none can be made.
TEST_F(StartedProgramsTest, AProgramOutsideTheHomeOnADiskThatDoesNotAnswerHasNoSize) {
    const std::string remote = dir.makeDir("machine/remote");
    machine.userEntry("remote", entry("Remote", "Exec=" + remote + "/tool/tool\n"));
    ApplicationSources sources = machine.sources();
    sources.places.timeout = std::chrono::milliseconds(100);
    AppInventory::InventoryEnvironment environment;
    environment.measure = Measure::item;
    environment.signature = [](const std::string&) { return SignatureInfo{}; };
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    environment.places.timeout = std::chrono::milliseconds(100);
    test::PrivateMounts mounts;
    if (const auto why = mounts.mountSilent(remote)) GTEST_SKIP() << *why;
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const InstalledApp* row = find(inventory, "remote");
    const std::optional<InstalledApp> measured =
        row ? std::optional(AppInventory::measure(*row, environment)) : std::nullopt;
    mounts.hangUp();
    ASSERT_TRUE(measured);
    EXPECT_FALSE(measured->measurement) << "unknown, not the entry's own size";
}

/// A user's copy of a package's entry with Hidden=true hides the package's row, which stays
/// installed; a copy without Type is no entry and hides nothing.
TEST_F(StartedProgramsTest, AHiddenCopyKeepsThePackagesRowUnlisted) {
    machine.systemEntry("org.maps.Maps", entry("Maps", "Exec=maps\n"));
    machine.userEntry("org.maps.Maps", "[Desktop Entry]\nType=Application\nName=Maps\nHidden=true\n");
    machine.systemEntry("org.clock.Clock", entry("Clock", "Exec=clock\n"));
    machine.userEntry("org.clock.Clock", "[Desktop Entry]\nName=Clock\nHidden=true\n");
    file(".config/org.maps.Maps/state", std::string(8192, 'x'));

    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    const InstalledApp* maps = find(inventory, "org.maps.Maps");
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->source, AppSource::package);
    EXPECT_FALSE(maps->listed);
    const InstalledApp* clock = find(inventory, "org.clock.Clock");
    ASSERT_TRUE(clock);
    EXPECT_TRUE(clock->listed);
    EXPECT_TRUE(LeftoverFinder::findInHome(inventory, home, 0, {}).leftovers.empty());
}

/// An entry naming a program on a mount that does not answer leaves the inventory finishing, the
/// program unknown but its paths counted.
TEST_F(StartedProgramsTest, AProgramOnAMountThatDoesNotAnswerIsUnknown) {
    const std::string remote = file("opt/Remote/remote");
    file("opt/Tool/tool");
    file("opt/solo/solo");
    link(remote, ".local/bin/remote");
    appImage("opt/Remote/Notes.AppImage");
    link(home + "/opt/Remote/Notes.AppImage", "Applications/Notes.AppImage");
    machine.userEntry("remote", entry("Remote", "Exec=remote --plugins ~/opt/Tool/plugins\n"));
    machine.userEntry("tool", entry("Tool", "Exec=~/opt/Tool/tool\n"));
    machine.userEntry("solo", entry("Solo", "Exec=~/opt/solo/solo\n"));
    machine.write("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + home +
                                             "/opt/Remote rw - fuse.sshfs me@host: rw\n");
    ApplicationSources sources = machine.sources();
    sources.places = {
        .procRoot = machine.root() + "/proc",
        .space = [](const std::string&) -> std::optional<FileSystemSpace> { return std::nullopt; },
        .timeout = std::chrono::seconds(60)};

    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const InstalledApp* app = find(inventory, "remote");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->companion, "");
    EXPECT_EQ(app->programFolder, "");
    const InstalledApp* tool = find(inventory, "tool");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->companion, "") << "the unknown program's paths still count";
    const InstalledApp* solo = find(inventory, "solo");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->companion, home + "/opt/solo");
    EXPECT_EQ(std::ranges::count(inventory.appImageNames, "Notes.AppImage"), 0);
}

/// The same with a real FUSE mount whose server never answers, in a private mount namespace;
/// skipped where the machine allows none.
TEST_F(StartedProgramsTest, AFuseMountThatNeverAnswersLeavesTheInventoryFinishing) {
    file("opt/Tool/tool");
    const std::string remote = dir.makeDir("machine/home/opt/Remote");
    link(remote + "/remote", ".local/bin/remote");
    machine.userEntry("remote", entry("Remote", "Exec=remote --plugins ~/opt/Tool/plugins\n"));
    machine.userEntry("remote-direct", entry("Remote Direct", "Exec=~/opt/Remote/remote\n"));
    machine.userEntry("remote-there", entry("Remote There", "Exec=./remote\nPath=" + remote + "\n"));
    machine.userEntry("remote-cd", entry("Remote Cd", "Exec=sh -c 'cd ~/opt/Remote && remote'\n"));
    machine.userEntry("tool", entry("Tool", "Exec=~/opt/Tool/tool\n"));
    // The downloads folder, on the same remote disk.
    dir.makeDir("machine/home/opt/Remote/Downloads");
    file(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/opt/Remote/Downloads\"\n");
    ApplicationSources sources = machine.sources();
    ASSERT_NE(std::ranges::find(sources.otherAppImageFolders, remote + "/Downloads"),
              sources.otherAppImageFolders.end());
    sources.places.timeout = std::chrono::milliseconds(100);
    test::PrivateMounts mounts;
    if (const auto why = mounts.mountSilent(remote)) GTEST_SKIP() << *why;
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    mounts.hangUp();
    for (const char* id : {"remote", "remote-direct", "remote-there", "remote-cd"}) {
        const InstalledApp* app = find(inventory, id);
        ASSERT_TRUE(app) << id;
        EXPECT_EQ(app->companion, "") << id;
        EXPECT_EQ(app->programFolder, "") << id;
    }
    const InstalledApp* tool = find(inventory, "tool");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->companion, "") << "the unknown program's paths still count";
}

} // namespace
} // namespace pelx
