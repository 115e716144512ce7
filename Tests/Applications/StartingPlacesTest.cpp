/*
 * Builds a throwaway home in which Alpha's program folder also holds Beta, writes one place or
 * more that may start Beta from there, and checks how InstalledInventory::discover then reports
 * the folder. The answer shows in two fields of Alpha's row: `companion` holds the folder when it
 * is Alpha's own and can be removed whole, `programFolder` when it is only named and must be kept.
 * Most of these tests walk a table, with a new AlphaHome for each row, and write files and links
 * before discovery because discovery reads them from disk. The UnitCommands and CustomActions
 * tests need no home: they hand text straight to the parsers and compare the words that come back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Applications/AppInventory.h"
#include "Applications/CustomActions.h"
#include "Applications/InstalledInventory.h"
#include "Applications/UnitCommands.h"
#include "Platform/Files/PathComponents.h"
#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

// A program the kernel loads: its text is not read.
const std::string binary("\x7f"
                         "ELF\x02\x01\x01\x00",
                         8);

/// A home where Alpha's entry starts "~/opt/alpha-2.1/alpha" and Beta's program and data lie in
/// that folder, with no entry of Beta's: only the places that start programs without one may
/// name it.
struct AlphaHome {
    // Members are initialised in the order they are declared, and each of these four uses the one
    // before it: the machine is built on the directory, the home comes from the machine and the
    // folder from the home. Reordering them would read a member before it exists.
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};
    std::string home = machine.home();
    std::string folder = home + "/opt/alpha-2.1";

    // Leaves the state in which the folder is Alpha's own: the one entry names Alpha, and nothing
    // yet starts Beta. A test then adds its places on top, so a changed result comes from what
    // that test wrote.
    AlphaHome() {
        for (const char* program : {"alpha", "beta"})
            ::chmod(machine.write(folder + "/" + program, binary).c_str(), 0755);
        // Something of Beta's that would be lost if the folder were removed whole, which is why a
        // wrong `companion` matters.
        machine.write(folder + "/beta-data/work.db", "data");
        // The command is written with "~" rather than the full path, so discovery has to expand it
        // before it can tie Alpha to the folder.
        machine.userEntry("alpha",
                          "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha-2.1/alpha %U\n");
    }

    /// `text` at `relative` under the home ("@HOME@" read as the home), executable when `mode` says.
    void write(const std::string& relative, std::string text, mode_t mode = 0644) const {
        // `text` is taken by value because it is edited here. The 6 is the length of "@HOME@", and
        // the search resumes where the home was just put in, so the loop ends only as long as the
        // home's own path does not contain "@HOME@".
        for (size_t at = text.find("@HOME@"); at != std::string::npos; at = text.find("@HOME@", at))
            text.replace(at, 6, home);
        ::chmod(machine.write(home + "/" + relative, text).c_str(), mode);
    }
    // A target starting with "/" is used as it stands, as "/usr/bin/env" is; another is put under
    // the home, so the link holds a full path and resolves from whatever folder it lies in. The
    // parent folders are made first because create_symlink makes none, and it throws if something
    // already has the link's name.
    void link(const std::string& target, const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(home + "/" + relative).parent_path());
        std::filesystem::create_symlink(target.starts_with('/') ? target : home + "/" + target,
                                        home + "/" + relative);
    }
};

/// Each place the desktop or the user's shell starts a program from, with no entry, is read as an
/// entry's command: one starting Beta from Alpha's folder leaves the folder only named, and
/// "Select Application Only" takes nothing of it. The same places naming nothing of Alpha's folder
/// (or only Alpha itself) leave it Alpha's. None of them is a row or a starter of its own.
TEST(StartingPlacesTest, APlaceStartingAnotherProgramFromAlphasFolderKeepsItFromBeingAlphas) {
    // One file to write before discovery; `text` may hold "@HOME@", which AlphaHome::write
    // replaces, for formats whose rows give a full path instead of "~", "$HOME" or "%h".
    struct File {
        std::string path; ///< under the home
        std::string text;
        // Plain files such as units and entries keep this default, while rows for scripts and
        // programs that are run directly give 0755.
        mode_t mode = 0644;
    };
    // One row of the table. `what` is streamed into the checks, as it is the one thing that tells
    // which row failed.
    struct Form {
        const char* what;
        bool own; ///< ~/opt/alpha-2.1 stays Alpha's own folder
        std::vector<File> files;
        // The empty defaults here and below let a row stop after its files; a row that needs a
        // search path but no links has to give an empty pair of braces for the links.
        std::vector<std::pair<std::string, std::string>> links{}; ///< target, link (under the home)
        std::vector<std::string> searchPath{};                    ///< under the home
    };
    // Passes its arguments on with "$@" and replaces the shell by exec, the usual form of a
    // wrapper. Several rows put this same text in different places, so what they test is the place
    // and not the script.
    const std::string runsBeta = "#!/bin/sh\nexec ~/opt/alpha-2.1/beta \"$@\"\n";
    // Ends inside the open [Service] section, so a row appends its ExecStart or other service
    // lines directly, and opens a new section itself when it needs one, as the row with [Install]
    // does.
    const std::string unit = "[Unit]\nDescription=Beta\n\n[Service]\n";
    // Ends inside an open command element: a row appends the command and then has to close
    // command, action and actions. Quotes in the command are written as &quot;, since the text is
    // XML.
    const std::string uca = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
                            "\t<icon>utilities-terminal</icon>\n\t<name>Beta</name>\n\t<command>";
    // Rows with `own` false reach Beta by some route, and rows with `own` true use places of the
    // same kinds to start Alpha itself or something elsewhere, so treating a place as a user of
    // the folder merely because it exists would fail them. Some routes never spell the program's
    // full path: with ExecSearchPath=%h/opt/alpha-2.1 and ExecStart=beta, the two lines have to be
    // joined to give ~/opt/alpha-2.1/beta. In the drop-in row the empty ExecStart= clears the
    // unit's /usr/bin/true before the next line sets Beta.
    const Form forms[] = {
        {"Alpha alone", true, {}},
        {"a script in ~/bin", false, {{"bin/beta", runsBeta, 0755}}},
        {"a script in ~/.local/bin", false, {{".local/bin/beta", runsBeta, 0755}}},
        {"a script in a search path folder of the home",
         false,
         {{"tools/beta", runsBeta, 0755}},
         {},
         {"tools"}},
        {"a link in ~/bin to a script elsewhere",
         false,
         {{"scripts/beta.sh", "#!/bin/bash\ncd \"$HOME/opt/alpha-2.1\" && ./beta\n", 0755}},
         {{"scripts/beta.sh", "bin/beta"}}},
        {"a script in ~/bin starting Alpha alone",
         true,
         {{"bin/alpha", "#!/bin/sh\nexec ~/opt/alpha-2.1/alpha \"$@\"\n", 0755}}},
        {"scripts in ~/bin starting programs elsewhere",
         true,
         {{"bin/gamma", "#!/bin/sh\nexec ~/opt/gamma/gamma --sync\n", 0755},
          {"opt/gamma/gamma", binary, 0755}},
         {{"/usr/bin/env", ".local/bin/e"}}},
        {"Alpha's own bin on the search path, a script there starting Alpha",
         true,
         {{"opt/alpha-2.1/bin/alpha-cli", "#!/bin/sh\nexec \"$(dirname \"$0\")/../alpha\" --cli \"$@\"\n",
           0755}},
         {},
         {"opt/alpha-2.1/bin"}},
        {"an enabled systemd user unit",
         false,
         {{".config/systemd/user/beta.service",
           unit + "ExecStart=%h/opt/alpha-2.1/beta --daemon\n\n[Install]\nWantedBy=default.target\n"}},
         {{".config/systemd/user/beta.service", ".config/systemd/user/default.target.wants/beta.service"}}},
        {"a unit's prefixed line, started in its WorkingDirectory",
         false,
         {{".config/systemd/user/beta.service",
           unit + "WorkingDirectory=~/opt/alpha-2.1\nExecStart=-!!/bin/sh -c ./beta\n"}}},
        {"a unit continued over lines, with an argv[0]",
         false,
         {{".config/systemd/user/beta.service", unit + "ExecStartPre=/usr/bin/true\nExecStart=@/usr/bin/env "
                                                       "beta-daemon \\\n  %h/opt/alpha-2.1/beta\n"}}},
        {"a unit in the data folder, its line in a drop-in",
         false,
         {{".local/share/systemd/user/beta.service", unit + "ExecStart=/usr/bin/true\n"},
          {".local/share/systemd/user/beta.service.d/override.conf",
           "[Service]\nExecStart=\nExecStart=\"%h/opt/alpha-2.1/beta\"\n"}}},
        {"a unit's search path",
         false,
         {{".config/systemd/user/beta.service", unit + "ExecSearchPath=%h/opt/alpha-2.1\nExecStart=beta\n"}}},
        {"a unit starting a program elsewhere",
         true,
         {{".config/systemd/user/gamma.service", unit + "ExecStart=%h/opt/gamma/gamma\n"},
          {"opt/gamma/gamma", binary, 0755}}},
        {"the session bus service a DBusActivatable entry starts",
         false,
         {{".local/share/applications/org.example.Beta.desktop",
           "[Desktop Entry]\nType=Application\nName=Beta\nDBusActivatable=true\n"},
          {".local/share/dbus-1/services/org.example.Beta.service",
           "[D-BUS Service]\nName=org.example.Beta\nExec=\"@HOME@/opt/alpha-2.1/beta\" "
           "--gapplication-service\n"}}},
        {"a session bus service starting a program outside the home",
         true,
         {{".local/share/dbus-1/services/org.example.Gamma.service",
           "[D-BUS Service]\nName=org.example.Gamma\nExec=/usr/libexec/gamma-service\n"}}},
        {"a service menu's action",
         false,
         {{".local/share/kio/servicemenus/beta.desktop",
           "[Desktop Entry]\nType=Service\nMimeType=all/allfiles;\nActions=openBeta\n\n"
           "[Desktop Action openBeta]\nName=Open with Beta\nExec=~/opt/alpha-2.1/beta %F\n"}}},
        {"a file manager's script",
         false,
         {{".local/share/nautilus/scripts/Open with Beta", "#!/bin/bash\n~/opt/alpha-2.1/beta \"$@\"\n",
           0755}}},
        {"a link to the program in a file manager's script submenu",
         false,
         {},
         {{"opt/alpha-2.1/beta", ".local/share/nautilus/scripts/Beta/Open"}}},
        {"an older service menu's action",
         false,
         {{".local/share/kservices5/ServiceMenus/beta.desktop",
           "[Desktop Entry]\nType=Service\nActions=beta\n\n[Desktop Action beta]\nExec=sh -c "
           "'cd ~/opt/alpha-2.1 && exec ./beta'\n"}}},
        {"a script of another file manager's", false, {{".config/caja/scripts/Beta", runsBeta, 0755}}},
        {"a Nemo action running a script of its folder",
         false,
         {{".local/share/nemo/actions/beta.nemo_action",
           "[Nemo Action]\nName=Beta\nExec=<beta.sh %F>\nSelection=any\nExtensions=any;\n"},
          {".local/share/nemo/actions/beta.sh", runsBeta, 0755}}},
        {"a profile of a file manager action in the shared format",
         false,
         {{".local/share/file-manager/actions/beta.desktop",
           "[Desktop Entry]\nType=Action\nName=Open with Beta\nProfiles=profile-zero;\nEnabled = false\n\n"
           "[X-Action-Profile profile-zero]\nExec=@HOME@/opt/alpha-2.1/beta %f\nMimeTypes=all/allfiles;\n"}}},
        {"a profile started in its Path",
         false,
         {{".local/share/file-manager/actions/beta.desktop",
           "[Desktop Entry]\nType=Action\nProfiles=main;\n\n[X-Action-Profile main]\nExec = ./beta %F\n"
           "Path = @HOME@/opt/alpha-2.1\n"}}},
        {"the command an action runs to tell whether it shows",
         false,
         {{".local/share/file-manager/actions/beta.desktop",
           "[Desktop Entry]\nType=Action\nProfiles=main;\nShowIfTrue=@HOME@/opt/alpha-2.1/beta --can-open "
           "%f\n\n"
           "[X-Action-Profile main]\nExec=xdg-open %f\n"}}},
        {"a custom action of Thunar's",
         false,
         {{".config/Thunar/uca.xml", uca + "env BETA_MODE=1 &quot;$HOME/opt/alpha-2.1/beta&quot; "
                                           "%F</command>\n</action>\n</actions>\n"}}},
        {"a line of the session's .xsessionrc", false, {{".xsessionrc", "~/opt/alpha-2.1/beta --tray &\n"}}},
        {"a Plasma login script", false, {{".config/autostart-scripts/beta.sh", runsBeta, 0755}}},
        {"a Plasma environment script, sourced",
         false,
         {{".config/plasma-workspace/env/path.sh",
           "export PATH=\"$HOME/opt/alpha-2.1:$PATH\"\nbeta --tray &\n"}}},
        {"session scripts naming nothing of Alpha's folder",
         true,
         {{".xprofile", "xset b off\nexport PATH=\"$HOME/tools:$PATH\"\n"},
          {".config/plasma-workspace/shutdown/sync.sh", "#!/bin/sh\nsync\n", 0755}}},
        {"file managers' actions naming nothing of Alpha's folder",
         true,
         {{".config/Thunar/uca.xml", uca + "xdg-open %f</command>\n</action>\n</actions>\n"},
          {".local/share/kio/servicemenus/open.desktop",
           "[Desktop Entry]\nType=Service\nActions=open\n\n[Desktop Action open]\nExec=xdg-open %u\n"},
          {".local/share/nautilus/scripts/Count", "#!/bin/sh\nwc -l \"$@\"\n", 0755},
          {".local/share/file-manager/actions/open.desktop",
           "[Desktop Entry]\nType=Action\nProfiles=p;\n\n[X-Action-Profile p]\nExec=xdg-open %f\n"},
          {".local/share/file-manager/actions/menu.desktop",
           "[Desktop Entry]\nType=Menu\nItemsList=open;\n"}}},
    };
    // Each row gets its own home, because a place left over from an earlier row could keep the
    // folder from being Alpha's and hide a failure in a later one.
    for (const Form& form : forms) {
        const AlphaHome fixture;
        const std::string& home = fixture.home;
        // Files come before links, so that a link to a file of the row, such as bin/beta to
        // scripts/beta.sh, has its target by the time discovery follows it.
        for (const File& file : form.files) fixture.write(file.path, file.text, file.mode);
        for (const auto& [target, link] : form.links) fixture.link(target, link);
        // A local object that the row may extend: the folders are appended, so whatever search
        // path the machine already gives stays in front of them.
        ApplicationSources sources = fixture.machine.sources();
        for (const std::string& folder : form.searchPath) sources.searchPath.push_back(home + "/" + folder);

        const InstalledInventory inventory = InstalledInventory::discover(sources, "");
        // Looked up by its identifier and not taken as the first row, because the form with a
        // DBusActivatable entry may add a row for Beta.
        const auto alpha = std::ranges::find(inventory.apps, std::string("alpha"), &InstalledApp::bundleID);
        // This has to be an ASSERT: the lines below dereference the iterator. A failure returns
        // from the whole test, so later rows are not tried.
        ASSERT_NE(alpha, inventory.apps.end()) << form.what;
        // This and the next check are two sides of one answer: the folder stands in exactly one of
        // the two fields and the other is empty. Checking both catches a folder that is reported
        // twice or lost altogether.
        EXPECT_EQ(alpha->companion, form.own ? fixture.folder : "") << form.what;
        EXPECT_EQ(alpha->programFolder, form.own ? "" : fixture.folder) << form.what;
        // Tells a folder kept because Beta was really found from one kept because some place could
        // not be read. Without this check, a parser that gave up on a row's file could still pass
        // the rows with `own` false.
        EXPECT_FALSE(alpha->programFolderUnread) << form.what;
        // A script or unit that starts Beta, or even Alpha, must not be listed as belonging to
        // Alpha; the row with ~/bin/alpha is where this is easiest to get wrong.
        EXPECT_TRUE(alpha->starters.empty()) << form.what;
        // What "Select Application Only" takes: the folder whole, or nothing of it.
        std::vector<std::string> taken;
        // Only the paths are kept, as the checks below ask which files would go and not how each
        // one is labelled.
        for (const CleanupItem& item : AppInventory::uninstallItems(*alpha, {})) taken.push_back(item.path);
        // Comparing with 1, and not with "at least one", also fails if the same folder is offered
        // twice.
        EXPECT_EQ(std::ranges::count(taken, fixture.folder), form.own ? 1 : 0) << form.what;
        // Expected to be 0 whatever `own` says. When the folder is Alpha's, it is taken as one
        // item and its contents are not listed again; when it is only named, a single file such as
        // its alpha program must not slip through either.
        EXPECT_EQ(std::ranges::count_if(
                      taken, [&](const std::string& path) { return isStrictlyUnder(path, fixture.folder); }),
                  0)
            << form.what;
        // Beta's identifier is allowed because one form writes the entry org.example.Beta.desktop.
        // The check permits that row without requiring it, and any other identifier means a
        // script, unit or service was taken for an application.
        for (const InstalledApp& app : inventory.apps)
            EXPECT_TRUE(app.bundleID == "alpha" || app.bundleID == "org.example.Beta")
                << form.what << ": " << app.bundleID << " is a row";
    }
}

/// An interactive or login shell reads its startup files before its command: what they put on the
/// search path, and their aliases and functions, are part of what Beta's entry starts. A shell
/// that does not read them, or files naming nothing of Alpha's folder, leave it Alpha's.
TEST(StartingPlacesTest, AShellsStartupFilesArePartOfItsCommand) {
    // A row here varies the command of Beta's entry and the startup files around it, so `exec` and
    // `files` have to be read together: the same file can count for one shell and not for another.
    struct Form {
        const char* what;
        bool own; ///< ~/opt/alpha-2.1 stays Alpha's own folder
        // Put as it stands after "Exec=" in Beta's entry, so it follows the quoting rules of
        // desktop entries and must not contain a line break.
        std::string exec;
        std::vector<std::pair<std::string, std::string>> files; ///< under the home, with their text
    };
    // The folder goes in front of the old PATH, so a bare "beta" is found in Alpha's folder before
    // any other place that has a program of that name.
    const std::string path = "export PATH=\"$HOME/opt/alpha-2.1:$PATH\"\n";
    // The entries never name Alpha's folder; it comes in through the files. With "bash -ic beta",
    // .bashrc puts ~/opt/alpha-2.1 first on PATH and "beta" becomes ~/opt/alpha-2.1/beta, so `own`
    // is false. The same .bashrc with "bash -c beta" is not read, so `own` is true. Order inside a
    // file counts too: .profile first adds ~/tools to PATH and then sources "beta-env" by its bare
    // name, which is found as ~/tools/beta-env only because of the line before.
    const Form forms[] = {
        {"bash -ic, the folder on PATH in .bashrc", false, "bash -ic beta", {{".bashrc", path}}},
        {"bash -lc, the folder on PATH in .profile", false, "bash -lc beta", {{".profile", path}}},
        {"bash --login -c, in .bash_profile",
         false,
         "bash --login -c 'beta --sync'",
         {{".bash_profile", "PATH=~/opt/alpha-2.1:$PATH\n"}}},
        {"an alias of .bashrc",
         false,
         "bash -i -c beta",
         {{".bashrc", "alias beta='~/opt/alpha-2.1/beta --tray'\n"}}},
        {"an alias of the file .bashrc reads",
         false,
         "bash -ic beta",
         {{".bashrc", "if [ -f ~/.bash_aliases ]; then\n    . ~/.bash_aliases\nfi\n"},
          {".bash_aliases", "alias beta='~/opt/alpha-2.1/beta --tray'\n"}}},
        {"the folder on PATH in a file .profile sources by its name",
         false,
         "bash -lc beta",
         {{".profile", "PATH=\"$HOME/tools:$PATH\"\nsource beta-env\n"}, {"tools/beta-env", path}}},
        {"a function of .zshrc",
         false,
         "zsh -ic beta",
         {{".zshrc", "beta() {\n  ~/opt/alpha-2.1/beta \"$@\"\n}\n"}}},
        {"zsh's .zshenv, read by every zsh",
         false,
         "zsh -c beta",
         {{".zshenv", "path=(~/opt/alpha-2.1 $path)\n" + path}}},
        {"zsh's files in the ZDOTDIR .zshenv sets",
         false,
         "zsh -ic beta",
         {{".zshenv", "export ZDOTDIR=\"$HOME/.config/zsh\"\n"}, {".config/zsh/.zshrc", path}}},
        {"zsh's files in the ZDOTDIR of the session",
         false,
         "zsh -c beta",
         {{".config/environment.d/zsh.conf", "ZDOTDIR=${HOME}/.config/zsh\n"},
          {".config/zsh/.zshenv", path}}},
        {"the BASH_ENV of the session, read by a non-interactive bash",
         false,
         "bash -c beta",
         {{".profile", "export BASH_ENV=\"$HOME/.bash_env\"\n"}, {".bash_env", path}}},
        {"the BASH_ENV the command gives",
         false,
         "env BASH_ENV=~/.bash_env bash -c beta",
         {{".bash_env", path}}},
        {"fish's config.fish",
         false,
         "fish -c beta",
         {{".config/fish/config.fish", "set -gx PATH $HOME/opt/alpha-2.1 $PATH\n"}}},
        {"a function of fish's conf.d",
         false,
         "fish -c beta",
         {{".config/fish/conf.d/beta.fish", "function beta\n    ~/opt/alpha-2.1/beta $argv\nend\n"}}},
        {"an alias of .cshrc", false, "csh -c beta", {{".cshrc", "alias beta ~/opt/alpha-2.1/beta\n"}}},
        {"tcsh's .login", false, "tcsh -l -c beta", {{".login", "setenv PATH ~/opt/alpha-2.1:${PATH}\n"}}},
        {"fish reads no file of bash's", true, "fish -c beta", {{".bashrc", path}, {".bash_env", path}}},
        {"the usual .profile and .bashrc, ~/bin and ~/.local/bin on PATH",
         true,
         "bash -lc beta",
         {{".profile",
           "if [ -n \"$BASH_VERSION\" ]; then\n    if [ -f \"$HOME/.bashrc\" ]; then\n        . "
           "\"$HOME/.bashrc\"\n    fi\nfi\nif [ -d \"$HOME/bin\" ] ; then\n    PATH=\"$HOME/bin:$PATH\"\nfi\n"
           "if [ -d \"$HOME/.local/bin\" ] ; then\n    PATH=\"$HOME/.local/bin:$PATH\"\nfi\n"},
          {".bashrc",
           "case $- in\n    *i*) ;;\n      *) return;;\nesac\nHISTCONTROL=ignoreboth\nshopt -s histappend\n"
           "[ -x /usr/bin/lesspipe ] && eval \"$(SHELL=/bin/sh lesspipe)\"\nalias ls='ls --color=auto'\n"
           "if [ -f ~/.bash_aliases ]; then\n    . ~/.bash_aliases\nfi\n"},
          {"bin/beta", "#!/bin/sh\nexec ~/tools/beta \"$@\"\n"}}},
        {"a non-interactive bash reads no .bashrc", true, "bash -c beta", {{".bashrc", path}}},
        {"a .bashrc naming nothing of Alpha's folder",
         true,
         "bash -ic beta",
         {{".bashrc", "export PATH=\"$HOME/tools:$PATH\"\nalias ll='ls -l'\n. ~/.bash_aliases\n"},
          {".bash_aliases", "alias la='ls -A'\n"}}},
    };
    for (const Form& form : forms) {
        const AlphaHome fixture;
        // Another program named beta, outside Alpha's folder, for the rows whose files put ~/tools
        // on PATH: "beta" then has somewhere else to lead, and the folder can stay Alpha's.
        fixture.write("tools/beta", binary, 0755);
        // Written with the default mode 0644: a shell reads its startup files, it does not run
        // them, so they have to count without the executable bit.
        for (const auto& [file, text] : form.files) fixture.write(file, text);
        // Unlike in the test before, Beta has an entry of its own here, because what is tested is
        // how its command is followed and not which places are searched.
        fixture.machine.userEntry("beta",
                                  "[Desktop Entry]\nType=Application\nName=Beta\nExec=" + form.exec + "\n");

        const InstalledInventory inventory = InstalledInventory::discover(fixture.machine.sources(), "");
        // Beta's entry can make a row too, so Alpha is searched for by name and no count of rows
        // is checked.
        const auto alpha = std::ranges::find(inventory.apps, std::string("alpha"), &InstalledApp::bundleID);
        ASSERT_NE(alpha, inventory.apps.end()) << form.what;
        EXPECT_EQ(alpha->companion, form.own ? fixture.folder : "") << form.what;
        EXPECT_EQ(alpha->programFolder, form.own ? "" : fixture.folder) << form.what;
        // Also guards the rows with lines a reader might not follow, such as the eval and the case
        // block of the usual .bashrc: meeting them must not make the folder count as unread.
        EXPECT_FALSE(alpha->programFolderUnread) << form.what;
    }
}

/// The system's user units ("@ROOT@": the machine's root) count where the user enables them (a link in a
/// dependency folder of theirs, by the unit's name, a template's instance too) or writes a drop-in for them,
/// and where the system enables them for every user and they start something in the home; their environment
/// files are read as systemd reads them, and the drop-ins for every unit of a type or of a name's prefix
/// join each unit and count on their own. A script the service manager runs to make the session's
/// environment is read. A unit nobody enables, or one enabled for every user that
/// starts only system programs (one that cannot be read among them), leaves Alpha's folder its own.
TEST(StartingPlacesTest, TheSystemsUserUnitsCountWhereTheUserOrEveryUserEnablesThem) {
    // Like the forms above, but a leading "/" means the fake machine's root instead of the real
    // one, so one row can set the system's units beside the user's.
    struct Form {
        const char* what;
        bool own;                                               ///< ~/opt/alpha-2.1 stays Alpha's own folder
        std::vector<std::pair<std::string, std::string>> files; ///< "/…": under the machine's root
        std::vector<std::pair<std::string, std::string>> links{}; ///< target ("/…": the root's), link
    };
    // "%h" is the home of whoever runs the unit, so a single system file can start a program in
    // each user's home. That is why a unit outside the home can matter to Alpha's folder.
    const std::string beta = "[Unit]\nDescription=Beta\n\n[Service]\nExecStart=%h/opt/alpha-2.1/beta\n";
    // A link in this folder is what enabling a unit for default.target leaves behind. The trailing
    // slash lets a row append the unit's name directly.
    const std::string wants = ".config/systemd/user/default.target.wants/";
    // What a unit starts may depend on names as well as text. The link beta@alpha-2.1.service
    // points to the template beta@.service, "%i" becomes "alpha-2.1", and ExecStart=%h/opt/%i/beta
    // gives ~/opt/alpha-2.1/beta. Drop-ins are joined in the order of their file names, whichever
    // folder holds them: 10-local.conf sets BETA_HOME to ~/tools, then 50-all.conf sets it to
    // Alpha's folder and wins, so `own` is false. In the last row the script is padded with 70 <<
    // 10, that is 71680, characters, yet it lies outside the home and must not make the folder
    // unread.
    const Form forms[] = {
        {"a system unit the user enabled",
         false,
         {{"/usr/lib/systemd/user/beta.service", beta}},
         {{"/usr/lib/systemd/user/beta.service", wants + "beta.service"}}},
        {"the instance of a system template the user enabled",
         false,
         {{"/usr/lib/systemd/user/beta@.service", "[Service]\nExecStart=%h/opt/%i/beta\n"}},
         {{"/usr/lib/systemd/user/beta@.service", wants + "beta@alpha-2.1.service"}}},
        {"the user's drop-in for a system unit",
         false,
         {{"/usr/lib/systemd/user/beta.service", "[Service]\nExecStart=/usr/bin/true\n"},
          {".config/systemd/user/beta.service.d/override.conf",
           "[Service]\nExecStart=\nExecStart=%h/opt/alpha-2.1/beta\n"}}},
        {"a unit enabled for every user starting a program in the home",
         false,
         {{"/etc/systemd/user/beta.service", beta}},
         {{"/etc/systemd/user/beta.service", "/etc/systemd/user/default.target.wants/beta.service"}}},
        {"a unit enabled for every user, its command in a drop-in",
         false,
         {{"/usr/lib/systemd/user/beta.service", "[Service]\nExecStart=/usr/bin/true\n"},
          {"/etc/systemd/user/beta.service.d/home.conf", "[Service]\nExecStartPost=%h/opt/alpha-2.1/beta\n"}},
         {{"/usr/lib/systemd/user/beta.service",
           "/usr/lib/systemd/user/graphical-session.target.wants/beta.service"}}},
        {"a variable of an environment file",
         false,
         {{".config/systemd/user/beta.service",
           "[Service]\nEnvironmentFile=-%h/.config/beta/missing.env\nEnvironmentFile=-%h/.config/beta/*.env\n"
           "ExecStart=${BETA_HOME}/beta\n"},
          {".config/beta/beta.env", "# where Beta lies\nexport BETA_HOME=\"@HOME@/opt/alpha-2.1\"\n"}}},
        {"the user's drop-in for every service",
         false,
         {{".config/systemd/user/service.d/10-all.conf",
           "[Service]\nExecStartPre=%h/opt/alpha-2.1/beta --check\n"}}},
        {"the system's drop-in for every service, starting a program in the home",
         false,
         {{"/etc/systemd/user/service.d/home.conf", "[Service]\nExecStartPost=%h/opt/alpha-2.1/beta\n"}}},
        {"a drop-in for the units named with a prefix, giving a unit its variable",
         false,
         {{".config/systemd/user/beta-sync.service", "[Service]\nExecStart=${BETA_HOME}/beta --sync\n"},
          {".config/systemd/user/beta-.service.d/home.conf",
           "[Service]\nEnvironment=BETA_HOME=%h/opt/alpha-2.1\n"}}},
        {"the system's drop-in for every service, giving a user's unit its variable",
         false,
         {{".config/systemd/user/beta-sync.service", "[Service]\nExecStart=${BETA_HOME}/beta --sync\n"},
          {"/usr/lib/systemd/user/service.d/env.conf",
           "[Service]\nEnvironment=BETA_HOME=%h/opt/alpha-2.1\n"}}},
        {"a drop-in for every service, named later, setting the variable a unit's own drop-in sets",
         false,
         {{".config/systemd/user/beta-sync.service", "[Service]\nExecStart=${BETA_HOME}/beta --sync\n"},
          {".config/systemd/user/beta-sync.service.d/10-local.conf",
           "[Service]\nEnvironment=BETA_HOME=%h/tools\n"},
          {".config/systemd/user/service.d/50-all.conf",
           "[Service]\nEnvironment=BETA_HOME=%h/opt/alpha-2.1\n"}}},
        {"a script the service manager runs to make the session's environment",
         false,
         {{"/usr/lib/systemd/user-environment-generators/60-beta",
           "#!/bin/sh\nexec \"$HOME/opt/alpha-2.1/beta\" --print-environment\n"}}},
        {"a system unit nobody enabled", true, {{"/usr/lib/systemd/user/beta.service", beta}}},
        {"drop-ins for every service and for a prefix naming nothing of Alpha's folder",
         true,
         {{".config/systemd/user/service.d/limits.conf",
           "[Service]\nMemoryHigh=2G\nExecStartPre=/usr/bin/true\n"},
          {".config/systemd/user/gamma-.service.d/env.conf", "[Service]\nEnvironment=GAMMA=%h/opt/gamma\n"},
          {"/usr/lib/systemd/user/service.d/home.conf", "[Service]\nExecStartPre=/usr/bin/true\n"}}},
        {"environment generators: a program, and a script naming nothing of the home",
         true,
         {{"/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator", binary},
          {"/usr/lib/systemd/user-environment-generators/60-data",
           "#!/bin/sh\necho \"XDG_DATA_DIRS=/opt/gamma/share:${XDG_DATA_DIRS:-/usr/share}\"\n"}}},
        {"units enabled for every user starting system programs",
         true,
         {{"/usr/lib/systemd/user/gamma.service", "[Service]\nExecStart=@ROOT@/usr/libexec/gamma-session\n"},
          {"/usr/libexec/gamma-session", "#!/bin/sh\n" + std::string(70 << 10, '#')}},
         {{"/usr/lib/systemd/user/gamma.service",
           "/usr/lib/systemd/user/default.target.wants/gamma.service"}}},
    };
    for (const Form& form : forms) {
        const AlphaHome fixture;
        const std::string root = fixture.machine.root();
        // Bound by value, not by reference: `text` is edited below, and the row is const.
        for (auto [path, text] : form.files)
            if (path.starts_with('/')) {
                // Same replacement as "@HOME@" in AlphaHome::write, also 6 characters long, and it
                // ends for the same reason: the root's path does not contain the mark. It is done
                // here because files under the root do not go through that method.
                for (size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@", at))
                    text.replace(at, 6, root);
                ::chmod(fixture.machine.write(root + path, text).c_str(), 0755);
            } else {
                fixture.write(path, text);
            }
        // AlphaHome::link cannot be used, since it takes a target with a leading "/" as a path of
        // the real machine. Here the root is put before it, so the link resolves inside the
        // temporary tree.
        for (const auto& [target, link] : form.links) {
            const std::string place = link.starts_with('/') ? root + link : fixture.home + "/" + link;
            std::filesystem::create_directories(std::filesystem::path(place).parent_path());
            std::filesystem::create_symlink(target.starts_with('/') ? root + target : target, place);
        }
        ApplicationSources sources = fixture.machine.sources();
        // Assigned, not appended, so these two folders of the fake root are the whole list and the
        // result cannot depend on units installed on the machine that runs the tests.
        sources.systemUnitFolders = {root + "/etc/systemd/user", root + "/usr/lib/systemd/user"};
        sources.environmentGeneratorFolders = {root + "/usr/lib/systemd/user-environment-generators"};

        const InstalledInventory inventory = InstalledInventory::discover(sources, "");
        // The count must be exactly one: it makes front() valid below, and it shows that no unit,
        // drop-in or generator has become a row of its own.
        ASSERT_EQ(inventory.apps.size(), 1u) << form.what;
        const InstalledApp& alpha = inventory.apps.front();
        // `own` is true for beta.service when nobody enabled it and false for the very same text
        // once a link in a wants folder exists, so the answer has to come from the link and not
        // from the unit file being there.
        EXPECT_EQ(alpha.companion, form.own ? fixture.folder : "") << form.what;
        EXPECT_EQ(alpha.programFolder, form.own ? "" : fixture.folder) << form.what;
        EXPECT_FALSE(alpha.programFolderUnread) << form.what;
    }
}

/// An environment file's assignments are read as systemd reads them.
TEST(UnitCommandsTest, AnEnvironmentFileIsReadAsSystemdReadsIt) {
    using Assignments = std::vector<std::string>;
    // Each case gives a file's text and the assignments expected from it, in order. In the first,
    // the spaces around "B = two words" go but the one inside stays, and the lines starting with
    // "#" or ";" and the line without "=" give nothing. In the second, single quotes keep
    // backslashes as they are, while in double quotes \" and \$ lose theirs and \d keeps it;
    // outside quotes, a backslash at the line's end joins "x" and "y" to "xy". In the last, the
    // names "1B", "C-D" and the empty one are dropped.
    const struct {
        const char* text;
        Assignments assignments;
    } cases[] = {
        {"A=1\n  B = two words  \n# C=3\n; D=4\nE\n", {"A=1", "B=two words"}},
        {"A='$x \\n \"q\"'\nB=\"a\\\"b\\$c\\d\"\nC=x\\\ny\n", {"A=$x \\n \"q\"", "B=a\"b$c\\d", "C=xy"}},
        {"A='one\ntwo'\nB=\"x\ny\"\n", {"A=one\ntwo", "B=x\ny"}},
        {"export A=/x\n1B=2\nC-D=3\n=4\n", {"A=/x"}},
    };
    // The whole list is compared, so a line that should be ignored but is kept fails as surely as
    // a missing one. The text is streamed because the cases have no name.
    for (const auto& c : cases) EXPECT_EQ(UnitCommands::environmentOf(c.text), c.assignments) << c.text;
}

/// A unit's lines are split as systemd splits them, its specifiers read, and each command carries
/// the unit's environment, search path and working folder, whatever line they stand on.
TEST(UnitCommandsTest, EachCommandIsReadAsSystemdStartsIt) {
    using Words = std::vector<std::string>;
    // The first case drops the prefixes "-@:+!", turns %h into /home/ann, %U into 1000 and %% into
    // "%", and leaves %i as written, as no instance is given. In the second, \x41 and octal \101
    // are both 65, "A", and a ";" standing alone starts a second command. The third skips a
    // comment line between continued lines. In the fourth, Environment and ExecSearchPath stand
    // after ExecStart and still apply, folded into the command as words for "env"; the "-" before
    // ~/w is dropped.
    const struct {
        const char* unit;
        std::vector<Words> commands;
        // Left empty by the cases whose unit sets no WorkingDirectory; an absent folder is then
        // expected, which is not the same as an empty text.
        std::optional<std::string> folder{};
    } cases[] = {
        {"[Service]\nExecStart=-@:+!/opt/a/run %h/b \"/run/user/%U/c d\" 'e %% f' a%ib\n",
         {{"/opt/a/run", "/home/ann/b", "/run/user/1000/c d", "e % f", "a%ib"}}},
        {"[Service]\nExecStart=/bin/a \\x41\\101\\t ; /bin/b /home/%u\n",
         {{"/bin/a", "AA\t"}, {"/bin/b", "/home/ann"}}},
        {"[Service]\nExecStart=/bin/a \\\n  # a comment between\n  tail\nExecStop=/bin/b\n",
         {{"/bin/a", "tail"}, {"/bin/b"}}},
        {"[Service]\nExecStart=/bin/a\nEnvironment=\"X=1 2\" "
         "Y=3\nExecSearchPath=%h/bin\nWorkingDirectory=-~/w\n",
         {{"env", "X=1 2", "Y=3", "PATH=/home/ann/bin", "/bin/a"}},
         "/home/ann/w"},
        {"[Unit]\nDescription=Only words\n# ExecStart=/bin/commented\n", {}},
    };
    for (const auto& c : cases) {
        // The three values stand for the home, the user's name and the user's number, which %h, %u
        // and %U are replaced by. Fixed values keep the expected words the same on whatever
        // machine runs the test.
        const std::vector<DesktopEntry> entries = UnitCommands::of(c.unit, {"/home/ann", "ann", "1000"});
        std::vector<Words> commands;
        for (const DesktopEntry& entry : entries) {
            // The command comes back as one line of an entry, so it is split again here by the
            // entry's own rules, which also checks that spaces and quotes were written to survive
            // that: "X=1 2" must come back as one word. A missing or unsplittable command becomes
            // an empty list and fails the comparison below instead of stopping the test.
            commands.push_back(DesktopEntry::words(entry.exec.value_or("")).value_or(Words{}));
            // Checked for each command, because the folder belongs to the unit and has to reach
            // all of its commands. A unit without commands is not checked for it.
            EXPECT_EQ(entry.workingFolder, c.folder) << c.unit;
        }
        EXPECT_EQ(commands, c.commands) << c.unit;
    }
}

/// Thunar's actions file gives each command with its references read.
TEST(CustomActionsTest, EachCommandIsGivenWithItsReferencesRead) {
    // The named, decimal and hexadecimal references &amp;, &#38; and &#x26; each give "&", hence
    // the "&&&", while &unknown; stays as written because it names nothing known. The action's
    // name is not returned though it holds a reference too. The last command is never closed and
    // is still given as "c": a file cut short should not hide a program it starts.
    EXPECT_EQ(
        CustomActions::commands("<actions><action><name>A &amp; B</name><command>a &quot;%f&quot; &amp;&#38;"
                                "&#x26; &lt;x&gt; &unknown;</command></action><action><command>b %F"
                                "</command></action><action><command>c"),
        (std::vector<std::string>{"a \"%f\" &&& <x> &unknown;", "b %F", "c"}));
}

/// The session bus services of every system data folder are read as the user's are.
TEST(StartingPlacesTest, TheSessionBusServicesOfTheSystemsDataFoldersCount) {
    // Both discoveries below look at the same files and differ in one folder of the sources, so
    // the change in the result can come from nothing else.
    const AlphaHome fixture;
    // The full path of the folder is put in directly, because this file is written by the machine
    // and not by AlphaHome::write, which is what replaces "@HOME@".
    fixture.machine.write("usr/share/dbus-1/services/org.example.Beta.service",
                          "[D-BUS Service]\nName=org.example.Beta\nExec=" + fixture.folder + "/beta\n");
    ApplicationSources sources = fixture.machine.sources();
    const InstalledInventory before = InstalledInventory::discover(sources, "");
    // Added after the first discovery and before the second; moving it up would make both read the
    // service and leave nothing to compare with.
    sources.busServiceFolders.push_back(fixture.machine.root() + "/usr/share/dbus-1/services");
    const InstalledInventory after = InstalledInventory::discover(sources, "");
    // Both counts are asserted before front() is used on either list, and they show that the
    // service does not become a row even when its folder is read.
    ASSERT_EQ(before.apps.size(), 1u);
    ASSERT_EQ(after.apps.size(), 1u);
    // The service file already exists at this point, so the folder being Alpha's own shows that a
    // service counts through the list of folders given and not through its mere presence.
    EXPECT_EQ(before.apps.front().companion, fixture.folder) << "the folder is not read: the control";
    EXPECT_EQ(after.apps.front().programFolder, fixture.folder);
}

/// A place that cannot be read, or lies on a disk that does not answer, may start anything: every
/// program folder is then only named, and the detail says something could not be read, naming the
/// file (or folder) that starts it.
TEST(StartingPlacesTest, APlaceThatCannotBeReadLeavesEveryProgramFolderNamed) {
    // None of these cases names Alpha's folder, so when the folder ends up only named, that comes
    // from what could not be read and not from a starter that was found.
    struct Case {
        const char* what;
        std::string path; ///< under the home
        std::string text;
        mode_t mode;
        // The place that starts something, not the script it leads to: for a unit running
        // ~/tools/big this is the unit's file, which is where the user has to look. With a silent
        // disk it is the folder, as its files cannot be listed.
        std::string from;        ///< under the home: what the note names
        // When empty, no folder of the case is cut off, and the unread part is the size of a file.
        std::string silent = {}; ///< under the home: a folder on a disk that does not answer
        // The default suits the cases of a script that is too large; an oversized unit and a
        // silent folder each give their own reason.
        EntryUnread why = EntryUnread::largeScript; ///< what the note says of it
    };
    // "~/tools/big" is a script past the reading's size, in every case.
    const Case cases[] = {
        {"a unit file past the size of any unit",
         ".config/systemd/user/big.service",
         "[Service]\nExecStart=/usr/bin/true\n" + std::string(600 << 10, '#'),
         0644,
         ".config/systemd/user/big.service",
         {},
         EntryUnread::unreadableScript},
        {"a script in ~/bin past the reading's size", "bin/big", "#!/bin/sh\n" + std::string(70 << 10, '#'),
         0755, "bin/big"},
        {"a unit running a script past the reading's size", ".config/systemd/user/big.service",
         "[Service]\nExecStart=%h/tools/big\n", 0644, ".config/systemd/user/big.service"},
        {"a session bus service running it", ".local/share/dbus-1/services/org.example.Big.service",
         "[D-BUS Service]\nName=org.example.Big\nExec=@HOME@/tools/big\n", 0644,
         ".local/share/dbus-1/services/org.example.Big.service"},
        {"a service menu's action running it", ".local/share/kio/servicemenus/big.desktop",
         "[Desktop Entry]\nType=Service\nActions=big\n\n[Desktop Action big]\nExec=~/tools/big %F\n", 0644,
         ".local/share/kio/servicemenus/big.desktop"},
        {"a custom action of Thunar's running it", ".config/Thunar/uca.xml",
         "<actions><action><command>~/tools/big %f</command></action></actions>\n", 0644,
         ".config/Thunar/uca.xml"},
        {"a session script running it", ".xsessionrc", "~/tools/big &\n", 0644, ".xsessionrc"},
        {"a unit folder on a disk that does not answer", ".config/systemd/user/beta.service",
         "[Service]\nExecStart=/usr/bin/true\n", 0644, ".config/systemd/user", ".config/systemd/user",
         EntryUnread::unlistedFolder},
        {"a program folder on a disk that does not answer", ".local/bin/beta", "#!/bin/sh\ntrue\n", 0755,
         ".local/bin", ".local/bin", EntryUnread::unlistedFolder},
    };
    for (const Case& c : cases) {
        const AlphaHome fixture;
        // The script is valid and harmless but for its length, 10 characters and then 70 << 10,
        // that is 71690 bytes. What follows the first line is comment, yet a reader that stops
        // early cannot know that, so it has to be treated as able to start anything.
        fixture.write("tools/big", "#!/bin/sh\n" + std::string(70 << 10, '#'), 0755);
        fixture.write(c.path, c.text, c.mode);
        ApplicationSources sources = fixture.machine.sources();
        // The fake mount table has a local disk at "/" and a network file system over sshfs. That
        // one is mounted on the silent folder when the case has one, and otherwise on a folder
        // named "remote" beside the rest, so the table has the same shape in every case. The
        // parentheses around the choice are needed, since + binds tighter than ?:.
        fixture.machine.write("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " +
                                                         (c.silent.empty() ? fixture.dir.path() + "/remote"
                                                                           : fixture.home + "/" + c.silent) +
                                                         " rw - fuse.sshfs me@host: rw\n");
        // Discovery is pointed at the fake mount table, and asking a disk for its space gives
        // nothing, which stands for a disk that does not answer. No real network disk is needed,
        // and the function itself returns at once.
        sources.places = {
            .procRoot = fixture.machine.root() + "/proc",
            .space = [](const std::string&) -> std::optional<FileSystemSpace> { return std::nullopt; },
            .timeout = std::chrono::seconds(60)};

        const InstalledInventory inventory = InstalledInventory::discover(sources, "");
        // Guards front(), and shows that a place which cannot be read does not turn into a row
        // either.
        ASSERT_EQ(inventory.apps.size(), 1u) << c.what;
        const InstalledApp& alpha = inventory.apps.front();
        // The careful answer: when some place may start anything, the folder must not be offered
        // for removal, even though no use of it by Beta was found.
        EXPECT_EQ(alpha.companion, "") << c.what;
        EXPECT_EQ(alpha.programFolder, fixture.folder) << c.what;
        // The flag is what sets this result apart from the earlier tests, where the same
        // `programFolder` came with a starter that was really read and the flag had to be false.
        EXPECT_TRUE(alpha.programFolderUnread) << c.what;
        // Compared as a full path, so naming the script ~/tools/big instead of the unit, menu or
        // service that runs it would fail.
        EXPECT_EQ(alpha.programFolderUnreadFrom, fixture.home + "/" + c.from) << c.what;
        EXPECT_EQ(alpha.programFolderUnreadWhy, c.why) << c.what;
    }
}

} // namespace
} // namespace pelx
