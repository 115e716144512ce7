#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Applications/AppInventory.h"
#include "Applications/InstalledInventory.h"
#include "Applications/SingleProgramLayouts.h"
#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

/// Alpha unpacked in ~/opt/alpha-2.1 with Beta's program and data beside it, the machine's search
/// path holding launchers: ELF programs (`timeout`, a terminal, a compositor, tracers, a debugger,
/// a profiler, `su`; `stat`, which a profiler's subcommand must not be taken for) and scripts (the
/// overlay's, the memory checker's wrapper running its ELF program beside it).
struct Machine {
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};
    std::string home = machine.home();
    std::string folder = home + "/opt/alpha-2.1";
    ApplicationSources sources = machine.sources();

    Machine() {
        for (const char* program : {"opt/alpha-2.1/alpha", "opt/alpha-2.1/beta"})
            executable(home + "/" + program, test::elfProgram());
        machine.write(folder + "/beta-data/work.db", "data");
        sources.searchPath = {machine.root() + "/usr/bin"};
        for (const char* program :
             {"timeout", "x-terminal-emulator", "gamescope", "strace", "ltrace", "gdb", "perf", "stat",
              "flatpak-spawn", "systemd-inhibit", "unshare", "su", "valgrind.bin"})
            executable(machine.root() + "/usr/bin/" + program, test::elfProgram());
        executable(machine.root() + "/usr/bin/mangohud", test::overlayLauncher());
        executable(machine.root() + "/usr/bin/valgrind", R"(#!/bin/sh -e
# Valgrind wrapper
DBGPATH=/usr/lib/debug
if [ -z "$LD_LIBRARY_PATH" ]; then
	export LD_LIBRARY_PATH="$DBGPATH"
else
	export LD_LIBRARY_PATH="$LD_LIBRARY_PATH:$DBGPATH"
fi
export GLIBCXX_FORCE_NEW=1
exec $0.bin "$@"
)");
    }
    void executable(const std::string& path, const std::string& text) const {
        ::chmod(machine.write(path, text).c_str(), 0755);
    }
};

/// A launcher starts the words it is given: Alpha's own action starting Beta's program through one
/// refuses Alpha's folder as the plain action does, whether the launcher is known by name, reads
/// an option's value first, or is a script running its arguments ("$@", "$1", passed on through
/// another script or a shell's string). Alpha started through each, with its own data as a word,
/// or a launcher script given no words keeps the folder Alpha's, one row taking it whole.
TEST(LaunchersTest, ALauncherStartsTheWordsItIsGiven) {
    struct Form {
        const char* what;
        bool own;         ///< ~/opt/alpha-2.1 stays Alpha's own folder
        std::string exec; ///< the `Exec` of an action of Alpha's entry; empty: none
        std::vector<std::pair<std::string, std::string>> scripts = {}; ///< under the home, and its text
    };
    // A script running the program it is given second, after a profile's name.
    const std::string withProfile =
        "#!/bin/sh\nprofile=$1\nset -- \"$2\"\nexec env PROFILE=\"$profile\" \"$1\"\n";
    const Form forms[] = {
        {"Alpha alone", true, ""},
        {"the plain action", false, "~/opt/alpha-2.1/beta"},
        {"exec -a in sh -c", false, "sh -c 'exec -a Beta ~/opt/alpha-2.1/beta'"},
        {"timeout", false, "timeout 3600 ~/opt/alpha-2.1/beta"},
        {"timeout with its options", false, "timeout -k 10 --signal=TERM 1h ~/opt/alpha-2.1/beta --full"},
        {"a terminal", false, "x-terminal-emulator -e ~/opt/alpha-2.1/beta"},
        {"a compositor", false, "gamescope -W 1920 -H 1080 -- ~/opt/alpha-2.1/beta"},
        {"a launcher script", false, "mangohud ~/opt/alpha-2.1/beta"},
        {"a launcher script's option first", false, "mangohud --dlsym ~/opt/alpha-2.1/beta"},
        {"a launcher script through env", false, "env OVERLAY_CONFIG=fps mangohud ~/opt/alpha-2.1/beta"},
        {"\"$@\" in sh -c", false, "sh -c 'exec \"$@\"' sh ~/opt/alpha-2.1/beta"},
        {"a user's script passing its words on",
         false,
         "~/bin/play ~/opt/alpha-2.1/beta",
         {{"bin/play", "#!/bin/sh\nexport GAME_MODE=1\nexec mangohud \"$@\"\n"}}},
        {"a user's script keeping \"$1\" in a variable",
         false,
         "~/bin/run-first ~/opt/alpha-2.1/beta",
         {{"bin/run-first", "#!/bin/bash\nprogram=\"$1\"\nshift\nexec nice -n 5 \"$program\" \"$@\"\n"}}},
        {"a tracer", false, "strace -f -e trace=execve -o /tmp/beta.trace ~/opt/alpha-2.1/beta"},
        {"a library call tracer", false, "ltrace -n 2 -o /tmp/beta.trace ~/opt/alpha-2.1/beta"},
        {"the memory checker's wrapper", false, "valgrind --tool=memcheck -q ~/opt/alpha-2.1/beta"},
        {"a debugger given the words to run", false, "gdb -q -ex run --args ~/opt/alpha-2.1/beta --full"},
        {"a profiler's stat", false, "perf stat -e cycles -- ~/opt/alpha-2.1/beta"},
        {"a profiler's record", false, "perf record -g -o /tmp/beta.data ~/opt/alpha-2.1/beta"},
        {"a profiler's subcommand recording", false, "perf sched record ~/opt/alpha-2.1/beta"},
        {"a profiler's subcommand recording after its end of options", false,
         "perf c2c record -- ~/opt/alpha-2.1/beta"},
        {"the sandbox's host", false, "flatpak-spawn --host --watch-bus ~/opt/alpha-2.1/beta"},
        {"an inhibitor", false, "systemd-inhibit --what idle --why 'Playing' ~/opt/alpha-2.1/beta"},
        {"a new namespace", false, "unshare -r -n ~/opt/alpha-2.1/beta"},
        {"su's command", false, "su -s /bin/sh -c '~/opt/alpha-2.1/beta --full' alpha"},
        {"su's command before its user", false, "su --command='exec ~/opt/alpha-2.1/beta' alpha"},
        {"su's command among joined options", false, "su -lc '~/opt/alpha-2.1/beta' alpha"},
        {"su run by a launcher", false, "sudo su alpha -c '~/opt/alpha-2.1/beta'"},
        {"su's session command", false, "su alpha --session-command '~/opt/alpha-2.1/beta'"},
        // A field code is the files the launcher gives, or none: the words after it may move.
        {"a file to open before the program's word", false,
         "sh -c 'exec \"$2\" \"$1\"' sh %f ~/opt/alpha-2.1/beta"},
        {"the program's word where no file to open leaves it", false,
         "sh -c 'exec \"$1\"' sh %u ~/opt/alpha-2.1/beta"},
        {"files to open before the program's word", false,
         "sh -c 'exec \"$3\" \"$1\"' sh --open %F ~/opt/alpha-2.1/beta"},
        {"the icon's option before the program's word", false,
         "sh -c 'exec \"$3\" --title \"$1\"' sh %i ~/opt/alpha-2.1/beta"},
        {"the last of the words a shell's loop takes", false,
         "sh -c 'for last; do :; done; exec \"$last\"' sh %F ~/opt/alpha-2.1/beta"},
        {"a user's script given a file to open before the program's word",
         false,
         "~/bin/open-with %u ~/opt/alpha-2.1/beta",
         {{"bin/open-with", "#!/bin/sh\nfile=$1\nexec \"$2\" \"$file\"\n"}}},
        // `set --` gives the script other words, perhaps only in a branch.
        {"a user's script setting its words",
         false,
         "~/tools/with-profile fast ~/opt/alpha-2.1/beta",
         {{"tools/with-profile", withProfile}}},
        {"a user's script setting its words in a branch",
         false,
         "~/tools/maybe-fast fast ~/opt/alpha-2.1/beta",
         {{"tools/maybe-fast",
           "#!/bin/sh\nif [ \"$1\" = fast ]; then\n    set -- \"$2\" --fast\nfi\nexec \"$@\"\n"}}},
        {"a user's script shifting its first word away",
         false,
         "~/bin/run-mode fast ~/opt/alpha-2.1/beta",
         {{"bin/run-mode", "#!/bin/sh\nmode=$1\nshift\nexec \"$@\"\n"}}},
        // Alpha itself, and what it is given, are its own.
        {"timeout starting Alpha", true, "timeout 3600 ~/opt/alpha-2.1/alpha"},
        {"a terminal starting Alpha", true, "x-terminal-emulator -e ~/opt/alpha-2.1/alpha"},
        {"a launcher script starting Alpha with its data", true,
         "mangohud ~/opt/alpha-2.1/alpha --db ~/opt/alpha-2.1/beta-data/work.db"},
        {"a launcher script given only a file to open", true, "mangohud %f"},
        {"a file to open before Alpha", true, "sh -c 'exec \"$2\" \"$1\"' sh %f ~/opt/alpha-2.1/alpha"},
        {"a file to open after Beta's data", true,
         "sh -c 'exec ~/opt/alpha-2.1/alpha --db \"$1\" \"$2\"' sh ~/opt/alpha-2.1/beta-data/work.db %F"},
        {"Alpha the last of the words a shell's loop takes", true,
         "sh -c 'for last; do :; done; exec \"$last\"' sh %F ~/opt/alpha-2.1/alpha"},
        {"a tracer writing into Alpha's folder", true,
         "strace -o ~/opt/alpha-2.1/beta-data/work.db ~/opt/alpha-2.1/alpha"},
        {"a profiler's report of Alpha's data", true, "perf report -i ~/opt/alpha-2.1/beta-data/work.db"},
        {"su starting Alpha", true, "su -c '~/opt/alpha-2.1/alpha --full' alpha"},
        {"a user's script given Alpha's data",
         true,
         "~/bin/run-first ~/opt/alpha-2.1/alpha ~/opt/alpha-2.1/beta-data/work.db",
         {{"bin/run-first", "#!/bin/sh\nexec \"$1\" --db \"$2\"\n"}}},
        {"a user's script setting its words to Alpha's",
         true,
         "~/tools/with-profile fast ~/opt/alpha-2.1/alpha",
         {{"tools/with-profile", withProfile}}},
        {"a user's script's options given Alpha",
         true,
         "~/bin/strict ~/opt/alpha-2.1/alpha",
         {{"bin/strict", "#!/bin/sh\nset -eu -o pipefail\nexec \"$@\"\n"}}},
        {"a user's script shifting its first word away, given Alpha",
         true,
         "~/bin/run-mode fast ~/opt/alpha-2.1/alpha",
         {{"bin/run-mode", "#!/bin/sh\nmode=$1\nshift\nexec \"$@\"\n"}}},
    };
    for (const Form& form : forms) {
        const Machine at;
        for (const auto& [name, text] : form.scripts) at.executable(at.home + "/" + name, text);
        std::string body = "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha-2.1/alpha %U\n";
        if (!form.exec.empty()) body += "Actions=second;\n[Desktop Action second]\nExec=" + form.exec + "\n";
        at.machine.userEntry("alpha", body);

        const InstalledInventory inventory = InstalledInventory::discover(at.sources, "");
        const auto alpha = std::ranges::find(inventory.apps, "alpha", &InstalledApp::bundleID);
        ASSERT_NE(alpha, inventory.apps.end()) << form.what;
        EXPECT_EQ(alpha->companion, form.own ? at.folder : "") << form.what;
        EXPECT_EQ(alpha->programFolder, form.own ? "" : at.folder) << form.what;
        EXPECT_FALSE(alpha->programFolderUnread) << form.what << ": read in full";
        // What "Select Application Only" takes: the folder whole, or nothing of it.
        std::vector<std::string> taken;
        for (const CleanupItem& item : AppInventory::uninstallItems(*alpha, {})) taken.push_back(item.path);
        EXPECT_EQ(std::ranges::count(taken, at.folder), form.own ? 1 : 0) << form.what;
        EXPECT_EQ(std::ranges::count_if(
                      taken, [&](const std::string& path) { return path.starts_with(at.folder + "/"); }),
                  0)
            << form.what;
    }
}

} // namespace
} // namespace pelx
