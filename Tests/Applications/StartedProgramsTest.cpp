#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "Applications/AppInventory.h"
#include "Applications/InstalledInventory.h"
#include "Applications/LeftoverFinder.h"
#include "Applications/ScriptFile.h"
#include "Applications/SingleProgramLayouts.h"
#include "Applications/UserEntryClaims.h"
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

/// The system's entries are read in every data folder the desktop reads, in its order.
TEST(ApplicationSourcesTest, TheSystemEntryFoldersAreThoseOfEveryDataFolder) {
    test::TempDir dir;
    test::ScopedEnvironment environment;
    const std::vector<std::string> usual{"/usr/local/share/applications", "/usr/share/applications"};
    const struct {
        std::optional<std::string> value;
        std::vector<std::string> expected;
    } cases[] = {
        {std::nullopt, usual},
        {"", usual},
        {"/nix/profile/share:relative/share::/usr/share/",
         {"/nix/profile/share/applications", "/usr/share/applications"}},
        {"/opt/site/share/", {"/opt/site/share/applications"}},
        {"relative/share", {}},
    };
    for (const auto& c : cases) {
        environment.set("XDG_DATA_DIRS", c.value);
        const ApplicationSources sources = ApplicationSources::machine(dir.path(), {});
        EXPECT_EQ(sources.systemDesktopFolders, c.expected) << c.value.value_or("unset");
        // The session bus reads its services in the same folders, after the user's.
        std::vector<std::string> services{dir.path() + "/.local/share/dbus-1/services"};
        for (const std::string& folder : c.expected)
            services.push_back(parentPath(folder) + "/dbus-1/services");
        EXPECT_EQ(sources.busServiceFolders, services) << c.value.value_or("unset");
        EXPECT_TRUE(ApplicationSources::homeOnly(dir.path()).systemDesktopFolders.empty())
            << "a chosen home reads no system folder";
    }
}

/// The launchers of the Desktop count wherever its line leads: the home (xdg-user-dirs writes
/// "$HOME/" for a missing folder, and so reads a line naming one), another user folder, a line
/// written without quotes.
/// "beta.desktop" there starts a second program in Alpha's folder, which is then not Alpha's own;
/// the same launcher beside a Desktop of its own is not read.
TEST(DesktopLaunchersTest, TheLaunchersOfTheDesktopCountWhereverItsLineLeads) {
    struct Case {
        const char* name;
        /// The Desktop's line's value, as written.
        std::function<std::string(const std::string& home, const test::TempDir& root)> value;
        std::string launchers; ///< the folder of "beta.desktop", under the home
        bool counted;
    };
    const auto written = [](const char* value) {
        return [value](const std::string&, const test::TempDir&) { return std::string(value); };
    };
    const Case cases[] = {
        {"$HOME/", written("\"$HOME/\""), "", true},
        {"$HOME", written("\"$HOME\""), "", true},
        {"the home written out",
         [](const std::string& home, const test::TempDir&) { return "\"" + home + "/\""; }, "", true},
        {"a link to the home",
         [](const std::string& home, const test::TempDir& root) {
             std::filesystem::create_directory_symlink(home, root / "linked-home");
             return "\"" + (root / "linked-home") + "\"";
         },
         "", true},
        {"the documents folder", written("\"$HOME/Documents\""), "Documents", true},
        {"another line's folder", written("\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\""), "Docs", true},
        {"unquoted", written("$HOME/Bureau"), "Bureau", true},
        // xdg-user-dirs gives a Desktop that is gone the home at the next login.
        {"a missing folder", written("\"$HOME/Gone\""), "", true},
        {"a Desktop of its own",
         [](const std::string& home, const test::TempDir&) {
             std::filesystem::create_directories(home + "/Desk");
             return std::string("\"$HOME/Desk\"");
         },
         "", false},
    };
    for (const Case& c : cases) {
        test::TempDir root;
        const test::FakeLinuxApps machine(root);
        const std::string home = machine.home();
        machine.write(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=" + c.value(home, root) + "\n");
        machine.write(home + "/opt/alpha/alpha", "program");
        machine.write(home + "/opt/alpha/beta", "program");
        machine.userEntry("alpha", "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha/alpha\n");
        machine.write(joinedPath(joinedPath(home, c.launchers), "beta.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Beta\nExec=~/opt/alpha/beta\n");

        const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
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
        // What Alpha's own entry names in its folder is its own, but a second program it starts.
        {"Alpha's entry naming a file of its own",
         true,
         true,
         "menu",
         "Exec=~/opt/alpha/alpha ~/opt/alpha/beta.py\n",
         {"opt/alpha/beta.py"}},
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
        {"Alpha's own action starting a second program",
         true,
         false,
         "menu",
         "Exec=~/opt/alpha/alpha --tray\n[Desktop Action beta]\nExec=~/opt/alpha/beta\n",
         {"opt/alpha/beta"}},
        {"Alpha's own sh -c starting a second program",
         true,
         false,
         "menu",
         "Exec=sh -c '~/opt/alpha/alpha --sync; exec ~/opt/alpha/beta'\n",
         {"opt/alpha/beta"}},
        {"Alpha's own action running an interpreter's second program",
         true,
         false,
         "menu",
         "Exec=~/opt/alpha/alpha\n[Desktop Action beta]\nExec=python3 ~/opt/alpha/beta.py\n",
         {"opt/alpha/beta.py"}},
    };
    // The programs are binaries: a text, "#!" line or not, is a script the launcher runs.
    const std::string binary("\x7f"
                             "ELF\x02\x01\x01\x00",
                             8);
    for (const Form& form : forms) {
        test::TempDir dir;
        test::FakeLinuxApps machine{dir};
        const std::string home = machine.home();
        const std::string folder = home + "/opt/alpha";
        for (const char* program : {"opt/alpha/alpha", "opt/alpha/beta", "tools/beta-real"}) {
            bool used = std::string(program) == "opt/alpha/alpha";
            for (const std::string& file : form.files) used = used || file == program;
            if (used) ::chmod(machine.write(home + "/" + program, binary).c_str(), 0755);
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

/// Words of Beta's entry or script that the reading cannot spell out, against Alpha in
/// ~/opt/alpha-2.1 with Beta's program and data beside it: a pattern, braces, a substitution, a
/// variable set elsewhere or past the readings cap each refuses the folder it may lead into; one
/// that may lead anywhere leaves every folder only named, with its reason. Alpha alone, and words
/// that lead elsewhere, keep the folder Alpha's.
TEST(StartedProgramFormsTest, AWordThatCannotBeReadRefusesWhereItMayLead) {
    enum class Kept { own, refused, unread };
    struct Form {
        const char* what;
        Kept kept;
        std::string keys; ///< Beta's entry after its name; none: no entry
        std::vector<std::pair<std::string, std::string>> scripts = {}; ///< under the home, and its text
        std::vector<std::pair<std::string, std::string>> files = {};   ///< under the home, and its text
        EntryUnread why = EntryUnread::anywhere; ///< when `unread`: the reason the detail gives
    };
    const auto wrapper = [](const std::string& text) {
        return std::vector<std::pair<std::string, std::string>>{{".local/bin/beta", text}};
    };
    // Nine values, the last one Alpha's folder or beside the others: the reading keeps eight.
    std::string nine = "#!/bin/sh\n";
    for (int i = 1; i <= 8; ++i) nine += "DIR=~/tools/beta-" + std::to_string(i) + "\n";
    const std::string nineElsewhere = nine + "DIR=~/tools/beta-9\nexec \"$DIR\"/alpha-2.1/beta\n";
    nine += "DIR=~/opt\nexec \"$DIR\"/alpha-2.1/beta\n";
    // Words that cannot be told, as a script's messages hold them.
    const std::string messages =
        "#!/bin/sh\nprog=$(cat ~/.config/beta/name)\ndir=$(cat ~/.config/beta/dir)\n";
    const Form forms[] = {
        {"Alpha alone", Kept::own, ""},
        {"a pattern", Kept::refused, "Exec=beta\n", wrapper("#!/bin/sh\nexec ~/opt/alpha-*/beta \"$@\"\n")},
        {"one character of a pattern", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nexec ~/opt/alph?-2.1/beta\n")},
        {"cd into a pattern", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\ncd ~/opt/alpha-* && ./beta\n")},
        {"a pattern in a for", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nfor d in ~/opt/alpha-*; do\n  [ -x \"$d/beta\" ] && exec \"$d/beta\"\ndone\n")},
        {"braces in bash", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/bash\nexec ~/opt/{alpha-2.1,alpha-old}/beta\n")},
        // A recursive glob ("**") matches at any depth: it leads anywhere under the folder before it.
        {"a recursive pattern in bash", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/bash\nshopt -s globstar\nfor b in ~/**/beta; do exec \"$b\"; done\n")},
        {"a recursive pattern Python globs from the home", Kept::refused, "Exec=beta\n",
         wrapper("#!/usr/bin/python3\nimport os\nfrom pathlib import Path\n"
                 "for path in Path.home().rglob('beta'):\n    os.execv(path, [path.name])\n")},
        {"a recursive pattern Ruby globs", Kept::refused, "Exec=beta\n",
         wrapper("#!/usr/bin/ruby\nexec Dir.glob(File.expand_path('~/**/beta')).first\n")},
        {"patterns Perl's glob operator splits", Kept::refused, "Exec=beta\n",
         wrapper("#!/usr/bin/perl\nmy ($beta) = <~/bin/bet? ~/opt/alpha-*/beta>;\nexec $beta;\n")},
        {"a substitution past a fixed start", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nexec ~/opt/alpha-\"$(cat ~/.config/beta/version)\"/beta\n")},
        {"$(ls -d …)", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nexec \"$(ls -d ~/opt/alpha*)/beta\"\n")},
        {"$PWD in Path=", Kept::refused, "Exec=sh -c 'exec \"$PWD/alpha-2.1/beta\"'\nPath=~/opt\n"},
        {"a variable ~/.profile exports",
         Kept::refused,
         "Exec=beta\n",
         wrapper("#!/bin/sh\nexec \"$BETA_HOME/beta\"\n"),
         {{".profile", "# set by Beta's installer\nexport BETA_HOME=\"$HOME/opt/alpha-2.1\"\n"}}},
        {"a variable environment.d sets",
         Kept::refused,
         "Exec=beta\n",
         wrapper("#!/bin/sh\nexec \"${BETA_HOME}/beta\"\n"),
         {{".config/environment.d/60-beta.conf", "BETA_HOME=${HOME}/opt/alpha-2.1\n"}}},
        {"read past a fixed start", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nread -r version < ~/.config/beta/version\nexec ~/opt/alpha-$version/beta\n")},
        {"old arithmetic in the path", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/bash\nn=1\nexec ~/opt/alpha-$[n + 1].1/beta\n")},
        {"a ninth value", Kept::refused, "Exec=beta\n", wrapper(nine)},
        {"a ninth value elsewhere", Kept::own, "Exec=beta\n", wrapper(nineElsewhere)},
        {"a variable set nowhere is empty", Kept::own, "Exec=beta\n",
         wrapper("#!/bin/sh\nexec \"$JAVA_HOME/bin/java\" -jar ~/tools/beta.jar\n")},
        // A default stands in for an empty value: a value that may be empty keeps it, as does a
        // variable the script sets on one branch only.
        {"a default where a branch may skip the assignment", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\n[ -n \"$BETA_HOME\" ] || BETA_HOME=/usr/lib/beta\n"
                 "exec \"${BETA_HOME:-$HOME/opt/$(cat ~/.config/beta/dir)}/beta\"\n")},
        {"a default of a variable ~/.profile exports",
         Kept::refused,
         "Exec=beta\n",
         wrapper("#!/bin/sh\nexec \"${BETA_HOME:-/usr/lib/beta}/beta\"\n"),
         {{".profile", "export BETA_HOME=\"$HOME/opt/alpha-2.1\"\n"}}},
        {"a default of a value from the user's settings", Kept::unread, "Exec=beta\n",
         wrapper("#!/bin/sh\ndir=$(cat ~/.config/beta/dir)\nexec \"${dir:-/usr/lib/beta}/beta\"\n")},
        {"the last word of the command before", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nmkdir -p ~/opt/alpha-2.1/beta-data && cd \"$_\"\nexec ../beta\n")},
        {"a default assigned where the value is empty", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\n: ${BETA_HOME:=$HOME/opt/alpha-2.1}\nexec \"$BETA_HOME/beta\"\n")},
        // What mktemp prints lies under its template's start, in the folder it makes it in.
        {"mktemp given a template in the home", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\nwork=$(mktemp -d ~/opt/alpha-XXXXXX)\ncp ~/tools/beta \"$work/\"\n"
                 "exec \"$work/beta\"\n")},
        {"mktemp in a TMPDIR ~/.profile exports",
         Kept::refused,
         "Exec=beta\n",
         wrapper("#!/bin/sh\nwork=$(mktemp -d -t alpha-XXXXXX)\nexec \"$work/beta\"\n"),
         {{".profile", "export TMPDIR=\"$HOME/opt\"\n"}}},
        {"mktemp where the command runs", Kept::refused, "Exec=beta\nPath=~/opt\n",
         wrapper("#!/bin/sh\nwork=$(mktemp -d alpha-XXXXXX)\nexec \"$work/beta\"\n")},
        // A word read from a folder that may be anything past its start may be anything under
        // that start.
        {"a word read from a system folder that may be anything", Kept::own, "Exec=beta\n",
         wrapper("#!/bin/sh\ncd /usr/lib/beta-\"$(cat ~/.config/beta/version)\" || exit 1\n"
                 "exec ./beta-\"$(cat ~/.config/beta/flavour)\"\n")},
        {"a word read from a folder of the home's that may be anything", Kept::own, "Exec=beta\n",
         wrapper("#!/bin/sh\ncd ~/.cache/beta-\"$(cat ~/.config/beta/version)\" || exit 1\n"
                 "exec ./beta-\"$(cat ~/.config/beta/flavour)\"\n")},
        {"a word read from a home folder that may be anything", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\ncd ~/opt/\"$(cat ~/.config/beta/dir)\" || exit 1\n"
                 "exec ./beta-\"$(cat ~/.config/beta/flavour)\"\n")},
        // sed cutting a part out of a word the entry gives: what is left cannot be told.
        {"a part of a given word cut out", Kept::unread, "Exec=beta --prefix=opt\n",
         wrapper("#!/bin/sh\ncase \"$1\" in\n  -*=*) optarg=`echo \"$1\" | sed 's/[-_a-zA-Z0-9]*=//'` ;;\n"
                 "  *) optarg= ;;\nesac\nexec \"$optarg/alpha-2.1/beta\"\n")},
        // What a file the shell reads itself sets counts for what follows.
        {"a variable a file read by the shell sets",
         Kept::refused,
         "Exec=beta\n",
         wrapper("#!/bin/sh\n. ~/.config/beta/env\nexec \"$BETA/beta\"\n"),
         {{".config/beta/env", "BETA=$HOME/opt/$(cat ~/.config/beta/version)\n"}}},
        {"a substitution with nothing before it", Kept::unread, "Exec=beta\n",
         wrapper("#!/bin/sh\nexec \"$(cat ~/.config/beta/dir)/beta\"\n")},
        {"$(find …)", Kept::unread, "Exec=beta\n", wrapper("#!/bin/sh\nexec $(find ~/opt -name beta)\n")},
        {"a script over 64 KiB",
         Kept::unread,
         "Exec=beta\n",
         wrapper("#!/bin/sh\nexec ~/tools/beta\n" + std::string(ScriptFile::maximumBytes, '#')),
         {},
         EntryUnread::largeScript},
        {"a program that is neither ELF nor text",
         Kept::unread,
         "Exec=beta\n",
         wrapper(std::string("MZ\x90\x00\x03\x00\x00\x00", 8)),
         {},
         EntryUnread::foreignProgram},
        {"read with nothing before it", Kept::unread, "Exec=beta\n",
         wrapper("#!/bin/sh\nread -r dir < ~/.config/beta/dir\nexec \"$dir/beta\"\n")},
        // A message the shell's echo or printf writes is never started nor opened, whatever "/" it
        // holds; the same word started, changed into, read, written to, or written to another
        // command that may run it, still may lead anywhere.
        {"a message echo writes to the errors", Kept::own, "Exec=beta\n",
         wrapper(messages +
                 "echo >&2 \"`basename $0` called with non ANSI/ISO C option $dir\"\nexec ~/tools/beta\n")},
        {"a message echo writes", Kept::own, "Exec=beta\n",
         wrapper(messages + "echo >&1 \"$(basename $0): --libdir option is disabled in Debian/Ubuntu\"\n"
                            "LC_ALL=C echo \"$prog: could not mkdir $dir\" 1>&2\nexec ~/tools/beta\n")},
        {"a message printf writes", Kept::own, "Exec=beta\n",
         wrapper(messages + "printf '%s\\n' \"$prog: Internal error: $dir/registry does not exist\" >&2\n"
                            "exec ~/tools/beta\n")},
        // So is one a function of the script's prints, where its whole body only prints.
        {"a message a function prints", Kept::own, "Exec=beta\n",
         wrapper(messages + "die() {\n    echo \"$prog: $*\" >&2\n    exit 1\n}\n"
                            "[ -d \"$dir\" ] || die \"$dir/registry does not exist\"\nexec ~/tools/beta\n")},
        {"a message a function keyword's body prints", Kept::own, "Exec=beta\n",
         wrapper("#!/bin/bash\n" + messages.substr(10) +
                 "function warn {\n    printf '%s: %s\\n' \"$(basename \"$0\")\" \"$*\" >&2\n}\n"
                 "warn \"$dir/registry does not exist\"\nexec ~/tools/beta\n")},
        {"a message a function prints through another", Kept::own, "Exec=beta\n",
         wrapper(messages + "error() { echo \"$prog: $*\" >&2; }\ndie() {\n    error \"$@\"\n    exit 1\n}\n"
                            "[ -d \"$dir\" ] || die \"$dir/registry does not exist\"\nexec ~/tools/beta\n")},
        {"a function calling one that runs its words", Kept::unread, "Exec=beta\n",
         wrapper(messages + "run() { \"$@\"; }\nsay() { echo \"$*\"; run \"$@\"; }\nsay \"$dir/beta\"\n")},
        {"a function's words that are also run", Kept::unread, "Exec=beta\n",
         wrapper(messages + "try() {\n    echo \"running $*\" >&2\n    \"$@\"\n}\ntry \"$dir/beta\"\n")},
        {"a function's words written to", Kept::unread, "Exec=beta\n",
         wrapper(messages +
                 "log() { echo \"$2\" >> \"$1\"; }\nlog \"$dir/beta.log\" started\nexec ~/tools/beta\n")},
        {"a printing function defined otherwise too", Kept::unread, "Exec=beta\n",
         wrapper(messages + "die() { echo \"$*\" >&2; exit 1; }\n[ -n \"$DEBUG\" ] && die() { \"$@\"; }\n"
                            "die \"$dir/beta\"\n")},
        {"a printing function a file read defines otherwise",
         Kept::unread,
         "Exec=beta\n",
         wrapper(messages + "say() { echo \"$*\"; }\n. ~/.config/beta/functions.sh\nsay \"$dir/beta\"\n"),
         {{".config/beta/functions.sh", "say() { \"$@\"; }\n"}}},
        {"a function printed to a shell", Kept::unread, "Exec=beta\n",
         wrapper(messages + "say() { echo \"$*\"; }\nsay \"$dir/beta\" | sh\n")},
        {"a function called before a body that never closes", Kept::unread, "Exec=beta\n",
         wrapper(messages + "say \"$dir/beta\"\nsay() {\n    echo \"$*\"\n")},
        {"echo given a word with a fixed start", Kept::refused, "Exec=beta\n",
         wrapper("#!/bin/sh\necho ~/opt/alpha-\"$(cat ~/.config/beta/version)\"/beta\nexec ~/tools/beta\n")},
        {"the message's word started", Kept::unread, "Exec=beta\n",
         wrapper(messages + "mkdir -p \"$prog: Internal error: $dir/registry does not exist\"\n")},
        {"the message's word changed into", Kept::refused, "Exec=beta\n",
         wrapper(messages + "cd \"$dir\" && echo ready\nexec ~/tools/beta\n")},
        {"the message's word read by the shell", Kept::unread, "Exec=beta\n",
         wrapper(messages + ". \"$dir/beta.conf\"\nexec ~/tools/beta\n")},
        {"the message's word written to", Kept::unread, "Exec=beta\n",
         wrapper(messages + "echo \"$prog: ready\" > \"$dir/beta.log\"\nexec ~/tools/beta\n")},
        {"echo's word piped to a shell", Kept::unread, "Exec=beta\n",
         wrapper(messages + "echo \"$dir/beta\" | sh\n")},
        {"echo's word piped to a program that starts it", Kept::unread, "Exec=beta\n",
         wrapper(messages + "echo \"$dir/beta\" | xargs env\n")},
        {"echo's word written to a command that starts it", Kept::unread, "Exec=beta\n",
         wrapper("#!/bin/bash\n" + messages.substr(10) + "echo \"$dir/beta\" > >(xargs env)\nwait\n")},
        {"echo run by exec", Kept::unread, "Exec=beta\n", wrapper(messages + "exec echo \"$dir/beta\"\n")},
        {"a function named echo", Kept::unread, "Exec=beta\n",
         wrapper(messages + "echo() { \"$@\"; }\necho \"$dir/beta\"\n")},
        {"printf into a variable", Kept::unread, "Exec=beta\n",
         wrapper(messages + "printf -v beta '%s/beta' \"$dir\"\nexec \"$beta\"\n")},
    };
    const std::string binary("\x7f"
                             "ELF\x02\x01\x01\x00",
                             8);
    for (const Form& form : forms) {
        test::TempDir dir;
        test::FakeLinuxApps machine{dir};
        const std::string home = machine.home();
        const std::string folder = home + "/opt/alpha-2.1";
        for (const char* program : {"opt/alpha-2.1/alpha", "opt/alpha-2.1/beta"})
            ::chmod(machine.write(home + "/" + program, binary).c_str(), 0755);
        machine.write(folder + "/beta-data/work.db", "data");
        for (const auto& [name, text] : form.scripts)
            ::chmod(machine.write(home + "/" + name, text).c_str(), 0755);
        for (const auto& [name, text] : form.files) machine.write(home + "/" + name, text);
        machine.userEntry("alpha",
                          "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha-2.1/alpha %U\n");
        const std::string beta =
            form.keys.empty()
                ? ""
                : machine.userEntry("beta", "[Desktop Entry]\nType=Application\nName=Beta\n" + form.keys);

        const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
        const InstalledApp* alpha = find(inventory, "alpha");
        ASSERT_TRUE(alpha) << form.what;
        const bool own = form.kept == Kept::own;
        EXPECT_EQ(alpha->companion, own ? folder : "") << form.what;
        EXPECT_EQ(alpha->programFolder, own ? "" : folder) << form.what;
        EXPECT_EQ(alpha->programFolderUnread, form.kept == Kept::unread) << form.what;
        // The detail names Beta's entry and why it could not be read.
        EXPECT_EQ(alpha->programFolderUnreadFrom, form.kept == Kept::unread ? beta : "") << form.what;
        EXPECT_EQ(alpha->programFolderUnreadWhy, form.kept == Kept::unread ? form.why : EntryUnread::none)
            << form.what;
        // What "Select Application Only" takes: the folder whole, or nothing of it.
        std::vector<std::string> taken;
        for (const CleanupItem& item : AppInventory::uninstallItems(*alpha, {})) taken.push_back(item.path);
        EXPECT_EQ(std::ranges::count(taken, folder), own ? 1 : 0) << form.what;
        EXPECT_EQ(std::ranges::count_if(
                      taken, [&](const std::string& path) { return path.starts_with(folder + "/"); }),
                  0)
            << form.what;
    }
}

/// A link in the user's program folders starts what it leads to with no entry at all: one leading
/// into Alpha's folder to anything but Alpha's own file leaves the folder only named. A link
/// elsewhere in the home, or to Alpha itself, leaves it Alpha's.
TEST(ProgramLinksTest, ALinkInTheUsersProgramFoldersCountsAgainstTheFolderItLeadsInto) {
    struct Case {
        const char* link;   ///< under the home
        const char* target; ///< under the home
        bool own;           ///< ~/opt/alpha stays Alpha's own folder
    };
    const Case cases[] = {
        {".local/bin/beta", "opt/alpha/beta", false},
        {"bin/beta", "opt/alpha/beta", false},
        {"tools/beta", "opt/alpha/beta", false}, // a search path folder in the home
        {".local/bin/beta-data", "opt/alpha/beta-data", false},
        {".local/bin/alpha", "opt/alpha/alpha", true},
        {"projects/beta", "opt/alpha/beta", true}, // no program folder
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const test::FakeLinuxApps machine{dir};
        const std::string home = machine.home();
        machine.write(home + "/opt/alpha/alpha", "program");
        machine.write(home + "/opt/alpha/beta", "program");
        machine.write(home + "/opt/alpha/beta-data/work.db", "data");
        std::filesystem::create_directories(std::filesystem::path(home + "/" + c.link).parent_path());
        std::filesystem::create_symlink(home + "/" + c.target, home + "/" + c.link);
        machine.userEntry("alpha", "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha/alpha\n");
        ApplicationSources sources = machine.sources();
        sources.searchPath = {home + "/tools", "/usr/bin"};

        const InstalledInventory inventory = InstalledInventory::discover(sources, "");
        const InstalledApp* alpha = find(inventory, "alpha");
        ASSERT_TRUE(alpha) << c.link;
        EXPECT_EQ(alpha->companion, c.own ? home + "/opt/alpha" : "") << c.link;
        EXPECT_EQ(alpha->programFolder, c.own ? "" : home + "/opt/alpha") << c.link;
    }
}

/// A program folder of the user's that does not answer, or a link there whose place cannot be
/// told, may start anything: no program folder of the home is taken whole, each only named.
TEST(ProgramLinksTest, LinksThatCannotBeReadLeaveEveryProgramFolderNamed) {
    struct Case {
        const char* what;
        bool silent;           ///< ~/tools, on the search path, is on a disk that does not answer
        bool linkToSilentDisk; ///< ~/.local/bin/beta leads onto such a disk
    };
    const Case cases[] = {
        {"a search path folder that answers", false, false},
        {"one on a disk that does not answer", true, false},
        {"a link leading onto such a disk", false, true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const test::FakeLinuxApps machine{dir};
        const std::string home = machine.home();
        // A binary: its text is not read.
        machine.write(home + "/opt/alpha/alpha", "\x7f"
                                                 "ELF program");
        machine.userEntry("alpha", "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha/alpha\n");
        const std::string folder = dir.makeDir("machine/home/tools");
        const std::string remote = dir.makeDir("remote");
        if (c.linkToSilentDisk) {
            std::filesystem::create_directories(home + "/.local/bin");
            std::filesystem::create_symlink(remote + "/beta", home + "/.local/bin/beta");
        }
        machine.write("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " +
                                                 (c.silent ? folder : remote) +
                                                 " rw - fuse.sshfs me@host: rw\n");
        ApplicationSources sources = machine.sources();
        sources.searchPath = {folder, "/usr/bin"};
        sources.places = {
            .procRoot = machine.root() + "/proc",
            .space = [](const std::string&) -> std::optional<FileSystemSpace> { return std::nullopt; },
            .timeout = std::chrono::seconds(60)};

        const InstalledInventory inventory = InstalledInventory::discover(sources, "");
        const InstalledApp* alpha = find(inventory, "alpha");
        ASSERT_TRUE(alpha) << c.what;
        const bool own = !c.silent && !c.linkToSilentDisk;
        EXPECT_EQ(alpha->companion, own ? home + "/opt/alpha" : "") << c.what;
        EXPECT_EQ(alpha->programFolder, own ? "" : home + "/opt/alpha") << c.what;
        EXPECT_EQ(alpha->programFolderUnread, !own) << c.what;
    }
}

/// "Select Application Only" on a program unpacked in the home takes every entry of the user's
/// that starts it alone (menu, hidden, autostart, Desktop) and the user's links to its file, so
/// nothing is left that starts nothing. An entry that starts something more, one of the system's,
/// and a link that is not the user's stay.
TEST_F(StartedProgramsTest, AHomeProgramGoesWithEveryEntryAndLinkThatStartsIt) {
    const std::string editor = file("opt/editor/editor");
    ::chmod(editor.c_str(), 0755);
    const std::string menu = machine.userEntry("editor", entry("Editor", "Exec=" + editor + " %F\n"));
    const std::string handler = machine.userEntry(
        "editor-url", entry("Editor URL", "Exec=~/opt/editor/editor --url %u\nNoDisplay=true\n"));
    const std::string tray = file(".config/autostart/editor-tray.desktop",
                                  entry("Editor Tray", "Exec=nice ~/opt/editor/editor --tray\n"));
    const std::string launcher =
        file("Desktop/editor.desktop", entry("Editor", "Exec=env A=1 ~/opt/editor/editor\n"));
    link(editor, ".local/bin/editor");
    link(editor, "bin/ed");
    // What stays: an entry starting another program too, a system entry, a link and an entry of
    // another user.
    const std::string sync = file(".local/bin/sync-notes");
    ::chmod(sync.c_str(), 0755);
    file(".config/autostart/editor-sync.desktop",
         entry("Editor Sync", "Exec=sh -c '~/opt/editor/editor --sync; ~/.local/bin/sync-notes'\n"));
    machine.write("etc/xdg/autostart/editor.desktop", entry("Editor", "Exec=" + editor + " --tray\n"));
    link(editor, "bin/editor-shared");
    ASSERT_EQ(
        ::lchown((home + "/bin/editor-shared").c_str(), test::unprivilegedUid(), test::unprivilegedGid()), 0);
    // Another user's launcher in a Desktop folder they share starts the editor alone: still theirs.
    const std::string shared =
        file("Desktop/editor-shared.desktop", entry("Editor", "Exec=" + editor + "\n"));
    ASSERT_EQ(::lchown(shared.c_str(), test::unprivilegedUid(), test::unprivilegedGid()), 0);
    ApplicationSources sources = machine.sources();
    sources.systemAutostartFolders = {machine.root() + "/etc/xdg/autostart"};

    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const InstalledApp* row = find(inventory, "editor");
    ASSERT_TRUE(row);
    EXPECT_EQ(find(inventory, "editor-url"), nullptr) << "one row";
    ASSERT_EQ(row->companion, home + "/opt/editor");
    AppInventory::InventoryEnvironment environment;
    environment.measure = Measure::item;
    environment.signature = [](const std::string&) { return SignatureInfo{}; };
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    std::map<std::string, std::string> taken;
    for (const CleanupItem& item : AppInventory::uninstallItems(AppInventory::measure(*row, environment), {}))
        taken[item.path] = item.reason;
    // Each starter says what it is.
    const std::string menuEntry = L("Menu entry of %@ (%@).", "Editor", "editor");
    const std::string linkItem = L("Link that starts %@ (%@).", "Editor", "editor");
    EXPECT_EQ(taken, (std::map<std::string, std::string>{
                         {menu, menuEntry},
                         {home + "/opt/editor", L("Program folder of %@ (%@).", "Editor", "editor")},
                         {handler, menuEntry},
                         {tray, L("Startup entry of %@ (%@).", "Editor", "editor")},
                         {launcher, L("Desktop launcher of %@ (%@).", "Editor", "editor")},
                         {home + "/.local/bin/editor", linkItem},
                         {home + "/bin/ed", linkItem}}));
}

/// An entry that starts the program and has a word that cannot be spelled out past a fixed start
/// starts it alone only when that start leads nowhere but into the program's folder or outside the
/// home: one that may lead to another program of the home is never taken with the program.
TEST_F(StartedProgramsTest, AnEntryWhoseOpenWordMayLeadElsewhereIsNoStarter) {
    const struct {
        const char* exec;
        bool starter;
    } cases[] = {
        {"sh -c '~/opt/editor/editor --tray'", true},
        {"sh -c '~/opt/editor/editor --tray; exec ~/opt/gamma-$(uname -m)/gamma'", false},
        {"sh -c '~/opt/editor/editor --tray --log \"$HOME/.cache/$(date +%F)/log\"'", false},
        {"sh -c '~/opt/editor/editor --plugins ~/opt/editor/plugins-$(uname -m)'", true},
        {"sh -c '~/opt/editor/editor --tray --helper /usr/lib/editor-$(uname -m)/helper'", true},
        {"sh -c '~/opt/editor/editor --profile \"$(uname -n)\"'", true},
    };
    for (const auto& c : cases) {
        const test::TempDir caseDir;
        const test::FakeLinuxApps caseMachine{caseDir};
        const std::string caseHome = caseMachine.home();
        const std::string editor = caseMachine.write(caseHome + "/opt/editor/editor", "program");
        ::chmod(editor.c_str(), 0755);
        caseMachine.userEntry("editor", entry("Editor", "Exec=" + editor + " %F\n"));
        const std::string tray =
            caseMachine.write(caseHome + "/.config/autostart/editor-tray.desktop",
                              entry("Editor Tray", "Exec=" + std::string(c.exec) + "\n"));

        const InstalledInventory inventory = InstalledInventory::discover(caseMachine.sources(), "");
        const InstalledApp* row = find(inventory, "editor");
        ASSERT_TRUE(row) << c.exec;
        EXPECT_EQ(row->companion, caseHome + "/opt/editor") << c.exec;
        EXPECT_EQ(row->starters, c.starter ? std::vector<std::string>{tray} : std::vector<std::string>{})
            << c.exec;
    }
}

/// Common layouts of one program unpacked in the home: whatever its own entries name in its folder
/// (its TryExec, configuration, libraries, runtime, the folders it starts in, a helper script of its
/// own) leaves the folder its own, one row taking it whole; a second program that a command of any
/// entry starts there, or another program's entry naming the folder in any spelling, leaves it only
/// named.
TEST(StartedProgramFormsTest, ACommonSingleProgramLayoutIsOneRowTakingItsFolder) {
    for (const test::SingleProgramLayout& layout : test::singleProgramLayouts()) test::expectJudged(layout);
}

/// Program folders are judged with the caller's place sources: a disk that the mount table given
/// lists inside Solo's folder keeps it from being Solo's own.
TEST_F(StartedProgramsTest, ProgramFoldersAreJudgedWithTheCallersPlaceSources) {
    file("opt/solo/solo");
    file("opt/solo/cache/index");
    machine.userEntry("solo", entry("Solo", "Exec=~/opt/solo/solo\n"));
    machine.write("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:17 / " + home +
                                             "/opt/solo/cache rw - ext4 /dev/sdb1 rw\n");
    ApplicationSources sources = machine.sources();
    const InstalledInventory unmounted = InstalledInventory::discover(sources, "");
    const InstalledApp* solo = find(unmounted, "solo");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->companion, home + "/opt/solo") << "the machine's own table lists no such disk";
    sources.places.procRoot = machine.root() + "/proc";
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    solo = find(inventory, "solo");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->companion, "");
    EXPECT_EQ(solo->programFolder, home + "/opt/solo");
}

/// An entry whose reading is unknown leaves every program folder of the home only named, with
/// that reason, and sized as the folder.
TEST_F(StartedProgramsTest, AnUnknownEntryLeavesTheProgramFolderNamedWithThatReason) {
    const std::string alpha = file("opt/alpha/alpha");
    const std::string alphaEntry = machine.userEntry("alpha", entry("Alpha", "Exec=" + alpha + "\n"));
    const ApplicationSources sources = machine.sources();
    EntryLaunches places({home, {}});
    InstalledApp row;
    row.path = alphaEntry;
    row.name = "Alpha";
    row.bundleID = "alpha";
    row.source = AppSource::desktopEntry;
    row.program = alpha;
    for (const bool unknown : {false, true}) {
        EntryLaunches::Launch unread;
        unread.unknown = unknown;
        const UserEntryClaims::Launches launches{{alphaEntry, places.of(*places.read(alphaEntry, ""))},
                                                 {home + "/.config/autostart/other.desktop", unread}};
        std::vector<InstalledApp> apps{row};
        UserEntryClaims::apply(apps, launches, places, sources);
        ASSERT_EQ(apps.size(), 1u);
        EXPECT_EQ(apps[0].companion, unknown ? "" : home + "/opt/alpha");
        EXPECT_EQ(apps[0].programFolder, unknown ? home + "/opt/alpha" : "");
        EXPECT_EQ(apps[0].programFolderUnread, unknown);
        EXPECT_EQ(apps[0].sizePath, unknown ? home + "/opt/alpha" : "");
    }
}

/// Each row's starters are gathered from the entries that start its program, not from every entry.
TEST_F(StartedProgramsTest, EachRowsStartersAreFoundAmongTheEntriesStartingItsProgram) {
    constexpr size_t programs = 30;
    const ApplicationSources sources = machine.sources();
    EntryLaunches places({home, {}});
    UserEntryClaims::Launches launches;
    std::vector<InstalledApp> apps;
    for (size_t i = 0; i < programs; ++i) {
        const std::string name = "app" + std::to_string(i);
        const std::string program = file("opt/" + name + "/" + name);
        InstalledApp row;
        row.path = machine.userEntry(name, entry(name, "Exec=" + program + "\n"));
        row.name = name;
        row.bundleID = name;
        row.source = AppSource::desktopEntry;
        row.program = program;
        launches.emplace(row.path, places.of(*places.read(row.path, "")));
        apps.push_back(row);
    }
    // A second entry of the first program, starting it alone: one of its starters.
    const std::string second =
        machine.userEntry("app0-new", entry("app0", "Exec=" + home + "/opt/app0/app0 --new\n"));
    launches.emplace(second, places.of(*places.read(second, "")));
    size_t looked = 0;
    UserEntryClaims::apply(apps, launches, places, sources, &looked);
    ASSERT_EQ(apps.size(), programs);
    for (const InstalledApp& app : apps) {
        EXPECT_EQ(app.companion, home + "/opt/" + app.bundleID) << app.bundleID;
        EXPECT_EQ(app.starters,
                  app.bundleID == "app0" ? std::vector<std::string>{second} : std::vector<std::string>{})
            << app.bundleID;
    }
    // Every row looking at every entry would be programs squared.
    EXPECT_LE(looked, 2 * programs);
}

/// A link in the user's program folders leading into a program folder (a program's own
/// command-line script there, as install notes suggest) is looked at and read once for all that
/// judges the folders (the program links and the starting places): the work the links add is that
/// of reading each alone, and one look each.
TEST_F(StartedProgramsTest, ALinkIntoAProgramFolderIsReadOnce) {
    constexpr size_t programs = 8;
    /// The work of judging a home of `programs` program folders, each with its command-line script,
    /// and of reading the links to them alone; with no links, none.
    const auto work = [&](bool links) {
        test::TempDir other;
        test::FakeLinuxApps at{other};
        const std::string home = at.home();
        at.write(home + "/opt/shared/readme", "shared");
        std::vector<DesktopEntry> running; // an entry running each link
        for (size_t i = 0; i < programs; ++i) {
            const std::string name = "tool" + std::to_string(i);
            const std::string folder = home + "/opt/" + name;
            ::chmod(at.write(folder + "/" + name, test::elfProgram()).c_str(), 0755);
            // Naming another program folder, it is kept by the starting places as well.
            const std::string script = at.write(
                folder + "/bin/" + name, "#!/bin/sh\n[ -d ~/opt/shared ] && export SHARED=~/opt/shared\n"
                                         "exec ~/opt/" +
                                             name + "/" + name + " \"$@\"\n");
            ::chmod(script.c_str(), 0755);
            if (!links) continue;
            std::filesystem::create_directories(home + "/.local/bin");
            std::filesystem::create_symlink(script, home + "/.local/bin/" + name);
            running.emplace_back();
            running.back().type = "Application";
            running.back().exec = DesktopEntry::execOf({home + "/.local/bin/" + name});
        }
        EntryLaunches places({home, {}});
        std::vector<InstalledApp> apps;
        UserEntryClaims::apply(apps, {}, places, at.sources());
        size_t alone = 0;
        for (const DesktopEntry& entry : running) {
            EntryLaunches fresh({home, {}});
            (void)fresh.of(entry);
            alone += fresh.looks();
        }
        return std::pair(places.looks(), alone);
    };
    const size_t without = work(false).first;
    const auto [with, alone] = work(true);
    EXPECT_LE(with - without, alone + programs)
        << "each link read by the program links and the starting places";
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

/// With its data, a program's other menu entry is said to be a menu entry, not settings and data
/// (one that opens a file of the home too, so it does not go with the program alone).
TEST_F(StartedProgramsTest, AMenuEntryAmongTheDataIsSaidToBeOne) {
    const std::string tool = file(".local/opt/tool/tool");
    const std::string toolEntry = machine.userEntry("tool", entry("Tool", "Exec=" + tool + "\n"));
    const std::string notes = file("notes.txt");
    const std::string safeEntry =
        machine.userEntry("tool-safe", entry("Tool Safe", "Exec=" + tool + " --safe " + notes + "\n"));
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

/// Every data folder the desktop reads gives its entries, in its order: an entry of a site folder
/// starts Beta in Alpha's folder, which is then not Alpha's own; of two entries with one id the
/// first folder's names the row; the user's data folder among them stays the user's, read once.
TEST_F(StartedProgramsTest, EveryDataFolderGivesItsEntriesInItsOrder) {
    file("opt/alpha/alpha");
    file("opt/alpha/beta");
    file("opt/solo/solo");
    machine.userEntry("alpha", entry("Alpha", "Exec=~/opt/alpha/alpha\n"));
    machine.userEntry("solo", entry("Solo", "Exec=~/opt/solo/solo\n"));
    machine.write("site/share/applications/beta.desktop",
                  entry("Beta", "Exec=" + home + "/opt/alpha/beta\n"));
    machine.write("site/share/applications/org.x.Tool.desktop", entry("Site Tool", "Exec=tool\n"));
    machine.systemEntry("org.x.Tool", entry("Packaged Tool", "Exec=tool\n"));
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_DIRS", machine.root() + "/site/share:" + home +
                                         "/.local/share/:" + machine.root() + "/usr/share");
    ApplicationSources sources = machine.sources();
    sources.systemDesktopFolders = ApplicationSources::machine(home, {}).systemDesktopFolders;

    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    const InstalledApp* alpha = find(inventory, "alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->companion, "") << "Beta's entry starts a program in it";
    EXPECT_EQ(alpha->programFolder, home + "/opt/alpha");
    const InstalledApp* tool = find(inventory, "org.x.Tool");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name, "Site Tool");
    EXPECT_EQ(std::ranges::count(inventory.apps, "org.x.Tool", &InstalledApp::bundleID), 1);
    const InstalledApp* solo = find(inventory, "solo");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->source, AppSource::desktopEntry);
    EXPECT_EQ(solo->companion, home + "/opt/solo");
    EXPECT_EQ(std::ranges::count(inventory.apps, "solo", &InstalledApp::bundleID), 1);
    EXPECT_TRUE(inventory.desktopEntriesRead);
}

/// A data folder on a disk that does not answer (a silent FUSE mount, in a private mount
/// namespace) is said unreadable without being waited on, and the folders after it are read;
/// skipped where no mount can be made.
TEST_F(StartedProgramsTest, ADataFolderOnADiskThatDoesNotAnswerIsNotWaitedOn) {
    const std::string remote = dir.makeDir("machine/remote");
    machine.systemEntry("org.x.Tool", entry("Tool", "Exec=tool\n"));
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_DIRS", remote + ":" + machine.root() + "/usr/share");
    ApplicationSources sources = machine.sources();
    sources.systemDesktopFolders = ApplicationSources::machine(home, {}).systemDesktopFolders;
    sources.places.timeout = std::chrono::milliseconds(100);
    test::PrivateMounts mounts;
    if (const auto why = mounts.mountSilent(remote)) GTEST_SKIP() << *why;
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    mounts.hangUp();
    EXPECT_TRUE(find(inventory, "org.x.Tool"));
    EXPECT_FALSE(inventory.desktopEntriesRead);
    EXPECT_EQ(inventory.unreadable,
              (std::vector<InstalledInventory::Unreadable>{
                  {InstalledInventory::Unreadable::Kind::desktopEntries, remote + "/applications"}}));
}

/// An entry whose program is a runtime outside the home is the row of the file in the home it runs:
/// sized and placed as that file. A Java archive's or a Windows program's folder is judged as a
/// program's (Gamma's taken whole); a script's never is, and only its entry goes. The file is the
/// one the runtime runs, never a file an option names (a configuration, a class path); a runtime
/// given a class name runs no file of the home, and its entry is a row of its own.
TEST_F(StartedProgramsTest, AFileARuntimeRunsIsTheRowsProgram) {
    struct Case {
        const char* id;
        std::string keys;  ///< the entry's keys after its name
        const char* file;  ///< what it runs, under the home; null: no file
        const char* taken; ///< what "Select Application Only" takes beside the entry, under the home
        const char* named; ///< the folder only named, under the home
    };
    const Case cases[] = {
        {"gamma", "Exec=java -jar launcher.jar %U\nPath=~/opt/gamma\n", "opt/gamma/launcher.jar", "opt/gamma",
         ""},
        {"delta", "Exec=env GDK_SCALE=2 python3.11 ~/opt/delta/delta.py\n", "opt/delta/delta.py", "", ""},
        {"tool", "Exec=python3 tool.py\nPath=~/projects/tool\n", "projects/tool/tool.py", "", ""},
        {"game", "Exec=wine \"~/.wine/drive_c/Games/Game/game.exe\"\n", ".wine/drive_c/Games/Game/game.exe",
         "", ".wine/drive_c/Games/Game"},
        {"app", "Exec=java -Dcfg=~/.config/app.properties -jar ~/opt/app/app.jar\n", "opt/app/app.jar",
         "opt/app", ""},
        {"classes", "Exec=java -cp ~/lib/a.jar:~/lib/b.jar Main\n", nullptr, "", ""},
        {"classpath", "Exec=java -classpath ~/lib/a.jar org.example.Main ~/lib/b.jar\n", nullptr, "", ""},
    };
    for (const char* given : {".config/app.properties", "lib/a.jar", "lib/b.jar"})
        file(given, std::string(700 << 10, 'g'));
    // A file an interpreter runs is read as its code, within a script's bounds; the others are
    // larger than any entry all the same.
    const auto bytes = [](const Case& c) -> size_t {
        return std::string_view(c.file).ends_with(".py") ? ScriptFile::maximumBytes : 700 << 10;
    };
    for (const Case& c : cases) {
        if (c.file) {
            const std::string run = file(c.file, std::string(bytes(c), 'j'));
            ::chmod(run.c_str(), 0755); // an executable script is still the runtime's
        }
        machine.userEntry(c.id, entry(c.id, c.keys));
    }
    const InstalledInventory inventory = InstalledInventory::discover(machine.sources(), "");
    AppInventory::InventoryEnvironment environment;
    environment.measure = Measure::item;
    environment.signature = [](const std::string&) { return SignatureInfo{}; };
    environment.lastUsed = [](const std::string&) { return std::optional<Date>(); };
    for (const Case& c : cases) {
        const InstalledApp* row = find(inventory, c.id);
        ASSERT_TRUE(row) << c.id;
        EXPECT_EQ(row->program, c.file ? home + "/" + c.file : "") << c.id;
        EXPECT_EQ(row->runtime.empty(), !c.file) << c.id;
        EXPECT_EQ(row->companion, *c.taken ? home + "/" + c.taken : "") << c.id;
        EXPECT_EQ(row->programFolder, *c.named ? home + "/" + c.named : "") << c.id;
        const InstalledApp measured = AppInventory::measure(*row, environment);
        ASSERT_TRUE(measured.sizeOnDisk()) << c.id;
        if (c.file) {
            EXPECT_GE(*measured.sizeOnDisk(), bytes(c)) << c.id << ": the file, not its entry";
        } else {
            EXPECT_LT(*measured.sizeOnDisk(), 700 << 10) << c.id << ": its entry, no file it is given";
        }
        std::vector<std::string> taken;
        for (const CleanupItem& item : AppInventory::uninstallItems(measured, {})) {
            taken.push_back(item.path);
            if (!*c.taken) {
                EXPECT_EQ(item.consequence,
                          L("The menu no longer shows this entry. Your documents are not touched."))
                    << c.id << ": the file stays";
            }
        }
        // A row of no file of the home is a program's elsewhere: nothing of it is moved.
        std::vector<std::string> expected;
        if (c.file && !*c.named) expected.push_back(row->path);
        if (*c.taken) expected.push_back(home + "/" + c.taken);
        EXPECT_EQ(taken, expected) << c.id;
    }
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
/// program unknown but its paths counted; what it starts is then unknown, so no program folder of
/// the home is taken whole, each only named.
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
    EXPECT_EQ(solo->companion, "");
    EXPECT_EQ(solo->programFolder, home + "/opt/solo");
    EXPECT_TRUE(solo->programFolderUnread);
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
    // A program folder of the user's on the search path, on the same disk: its links are not read.
    sources.searchPath = {remote + "/bin"};
    // The session's startup files, on the same disk: their variables are not read.
    link(remote + "/profile", ".profile");
    link(remote + "/environment.d", ".config/environment.d");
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

/// A Desktop on a disk that does not answer may hold launchers starting anything from any
/// program folder: every program folder of the home is then only named, the Desktop given as
/// what could not be read. A real FUSE mount whose server never answers, in a private mount
/// namespace; skipped where the machine allows none.
TEST_F(StartedProgramsTest, ADesktopThatDoesNotAnswerLeavesEveryProgramFolderNamed) {
    ::chmod(file("opt/alpha/alpha", test::elfProgram()).c_str(), 0755);
    machine.userEntry("alpha", entry("Alpha", "Exec=~/opt/alpha/alpha\n"));
    const std::string desk = dir.makeDir("machine/home/Desk");
    file(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
    ApplicationSources sources = machine.sources();
    sources.places.timeout = std::chrono::milliseconds(100);
    const InstalledInventory answering = InstalledInventory::discover(sources, "");
    const InstalledApp* alpha = find(answering, "alpha");
    ASSERT_TRUE(alpha);
    ASSERT_EQ(alpha->companion, home + "/opt/alpha") << "the control: an empty Desktop that answers";
    test::PrivateMounts mounts;
    if (const auto why = mounts.mountSilent(desk)) GTEST_SKIP() << *why;
    // Read while it does not answer: the line keeps its place.
    sources.desktopFolder = platform::UserFolders::of(home, sources.places).desktopLaunchers;
    EXPECT_EQ(sources.desktopFolder, desk);
    const InstalledInventory inventory = InstalledInventory::discover(sources, "");
    mounts.hangUp();
    alpha = find(inventory, "alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->companion, "");
    EXPECT_EQ(alpha->programFolder, home + "/opt/alpha");
    EXPECT_TRUE(alpha->programFolderUnread);
    EXPECT_EQ(alpha->programFolderUnreadFrom, desk);
    EXPECT_EQ(alpha->programFolderUnreadWhy, EntryUnread::unlistedFolder);
}

} // namespace
} // namespace pelx
