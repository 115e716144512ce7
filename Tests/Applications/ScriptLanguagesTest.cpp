#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Applications/AppInventory.h"
#include "Applications/CodeText.h"
#include "Applications/EntryLaunches.h"
#include "Applications/InstalledInventory.h"
#include "Applications/SingleProgramLayouts.h"
#include "Support/FakeLinuxApps.h"

namespace pelx {
namespace {

/// A Perl program of the kind many desktops install as /usr/bin/print: read as shell text, its
/// `print` lines run `print`, itself.
const std::string printProgram = R"(#!/usr/bin/perl -w
#
# Runs the program the mailcap entries name for each file: print, see, edit, compose.
#
use strict;

my $action = 'print';
my %opts;
foreach (@ARGV) {
    if (m/^--action=(.*)$/) { $action = $1; next; }
    print STDERR "$0: no action for $_\n";
    exec 'print', "--action=$action", $_ if $opts{retry};
}
print "done\n";
)";

/// A 10-line Python program of the system that calls print().
const std::string greetProgram = R"(#!/usr/bin/python3
"""Greets whoever runs it."""
import sys


def main():
    print("hello", *sys.argv[1:])


if __name__ == "__main__":
    main()
)";

/// A `which` of the kind desktops install: a shell script whose `puts` runs `print` under ksh.
const std::string whichProgram = R"(#! /bin/sh
set -ef

if test -n "$KSH_VERSION"; then
	puts() {
		print -r -- "$*"
	}
else
	puts() {
		printf '%s\n' "$*"
	}
fi

while getopts a whichopts
do
        case "$whichopts" in
                a) ALLMATCHES=1 ;;
                ?) puts "Usage: $0 [-a] args"; exit 2 ;;
        esac
done
shift $(($OPTIND - 1))
for PROGRAM in "$@"; do
 for ELEMENT in $PATH; do
  if [ -f "$ELEMENT/$PROGRAM" ] && [ -x "$ELEMENT/$PROGRAM" ]; then
   puts "$ELEMENT/$PROGRAM"
  fi
 done
done
)";

/// A machine whose search path holds `print` and `which` as above, with Alpha unpacked in
/// ~/opt/alpha-2.1 beside Beta's program and data, in a home holding the user's folders.
struct Machine {
    test::TempDir dir;
    test::FakeLinuxApps machine{dir};
    std::string home = machine.home();
    std::string folder = home + "/opt/alpha-2.1";
    ApplicationSources sources = machine.sources();

    Machine() {
        for (const char* program : {"opt/alpha-2.1/alpha", "opt/alpha-2.1/beta"})
            executable(home + "/" + program, test::elfProgram());
        machine.write(home + "/opt/alpha-2.1/beta-data/work.db", "data");
        for (const char* folder :
             {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
            std::filesystem::create_directories(home + "/" + folder);
        machine.userEntry("alpha",
                          "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha-2.1/alpha %U\n");
        sources.searchPath = {machine.root() + "/usr/bin"};
        executable(machine.root() + "/usr/bin/print", printProgram);
        executable(machine.root() + "/usr/bin/which", whichProgram);
    }
    void executable(const std::string& path, const std::string& text) const {
        ::chmod(machine.write(path, text).c_str(), 0755);
    }
    /// A file at `path`: under the home, or from the machine's root when it starts with "/".
    std::string place(const std::string& path) const {
        return path.starts_with('/') ? machine.root() + path : home + "/" + path;
    }
};

/// A script an entry runs, in each idiom and language, read against Alpha alone in
/// ~/opt/alpha-2.1. As written it starts nothing there: Alpha keeps its folder whole, the entry
/// read in full. With a line of its own language starting ~/opt/alpha-2.1/beta it refuses the
/// folder, still read in full: no reading gives up on a script's language or on a script met again.
TEST(ScriptLanguagesTest, AScriptIsReadInItsOwnLanguageAndEachScriptOnce) {
    struct Script {
        const char* what;
        std::string path;      ///< under the home, or on the search path from "/"
        std::string text;      ///< its text; "@BETA@" where the line starting Beta goes, else at its end
        std::string beta;      ///< that line
        std::string exec = {}; ///< the entry's, "@BETA@" marked as in `text`; else the script's
        std::vector<std::pair<std::string, std::string>> more = {}; ///< other scripts: path, text
    };
    const std::string shellBeta = "cd ~/opt/alpha-2.1; ./beta \"$@\"\n";
    const std::string pythonBeta =
        "import os\nos.execv(os.path.expanduser(\"~/opt/alpha-2.1/beta\"), [\"beta\"])\n";
    std::vector<Script> scripts = {
        // A script reached again while it is read: itself through $0, under another shell, a cycle.
        {"pkexec \"$0\"", "bin/beta-root", "#!/bin/sh\n[ \"$(id -u)\" = 0 ] || exec pkexec \"$0\" \"$@\"\n",
         shellBeta},
        {"bash re-exec", "bin/beta-bash",
         "#!/bin/sh\n[ -z \"$BASH_VERSION\" ] && exec /bin/bash \"$0\" \"$@\"\nshopt -s nullglob\n",
         shellBeta},
        {"a terminal", "bin/beta-term", "#!/bin/sh\n[ -t 1 ] || exec xterm -e \"$0\" \"$@\"\necho ready\n",
         shellBeta},
        {"case \"$0\"", "bin/beta-case", "#!/bin/sh\ncase \"$0\" in\n  */bin/*) echo installed ;;\nesac\n",
         shellBeta},
        {"$(command -v \"$0\")", "bin/beta-self", "#!/bin/sh\nself=$(command -v \"$0\")\necho \"$self\"\n",
         shellBeta},
        {"a cycle of two scripts",
         "bin/beta-a",
         "#!/bin/sh\nexec ~/bin/beta-b \"$@\"\n",
         shellBeta,
         {},
         {{"bin/beta-b", "#!/bin/sh\n[ -n \"$1\" ] || exec ~/bin/beta-a --again\n"}}},
        {"which", "/usr/bin/which", whichProgram, shellBeta, "which beta"},
        // A case's word is matched and its patterns are no words: neither runs nor names a place.
        {"case on a word told at run time", "bin/beta-mode",
         "#!/bin/sh\nmode=$(cat ~/.config/beta/mode)\ncase $mode in\n  safe) echo safe ;;\n  full) echo full "
         ";;\nesac\n",
         shellBeta},
        // A function's "$@" is its own arguments: the word after it is no program of the script's.
        {"\"$@\" in a function", "bin/beta-each",
         "#!/bin/sh\neach() {\n  for name in $(ls ~/.config/beta); do\n    \"$@\" \"$name\"\n  done\n}\neach "
         "echo\n",
         shellBeta},
        {"case patterns", "bin/beta-opts",
         "#!/bin/sh\ncase \"$1\" in\n  -h|--help) echo usage ;;\n  *|*.txt) echo open ;;\nesac\n", shellBeta},
        {"case patterns in parentheses", "bin/beta-zopts",
         "#!/usr/bin/zsh\ncase $1 in (-h|--help) echo usage ;;\n  (*) echo open ;;\nesac\n", shellBeta},
        // Arithmetic's terms are never run; a command substituted in it is.
        {"arithmetic", "bin/beta-count",
         "#!/bin/sh\ncount=$(ls ~/.config/beta | wc -l)\ncycle=$(( $count - 1 ))\n"
         "echo \"$((cycle + $(wc -l < ~/.config/beta/log @BETA@) ))\" >&2\n",
         "; ~/opt/alpha-2.1/beta --count"},
        {"arithmetic commands", "bin/beta-loop",
         "#!/bin/bash\ncount=$(ls ~/.config/beta | wc -l)\n(( $count > 1 )) && echo many\n(( bits = 1 << 4 "
         "))\n"
         "for (( i = 0; $i < $count; i++ )); do echo \"$i\"; done\n(( total = $(wc -l < ~/.config/beta/log "
         "@BETA@) ))\necho \"$total\"\n",
         "; ~/opt/alpha-2.1/beta --count"},
        {"old arithmetic", "bin/beta-next",
         "#!/bin/bash\nn=$(cat ~/.config/beta/n)\nnext=$[ $n + 1 ]\n"
         "echo \"$[ next * ${sizes[$n]} * $(wc -l < ~/.config/beta/log @BETA@) ]\"\n",
         "; ~/opt/alpha-2.1/beta --count"},
        // Two subshells, one inside the other, are no arithmetic: their commands run.
        {"a subshell in a subshell", "bin/beta-sub", "#!/bin/sh\n((cd ~/.config/beta && ls) @BETA@)\n",
         "&& (~/opt/alpha-2.1/beta)"},
        // The system's scripts, as they set their words: a default stands in only for an empty
        // value, `basename` and `mktemp` print what their words make.
        {"a default where the variable is known", "/usr/bin/migrate-pubring",
         "#!/bin/bash\nset -e\nGPG=\"${GPG:-gpg}\"\n"
         "GHD=${GNUPGHOME:-${HOME:-$(getent passwd \"$(id -u)\" | cut -f6 -d:)}/.gnupg}\n"
         "if ! [ -f \"$GHD/pubring.gpg\" ]; then\n"
         "    printf 'There is no %s/pubring.gpg, no need to migrate\\n' \"$GHD\" >&2\n    exit\nfi\n"
         "\"$GPG\" --homedir \"$GHD\" --batch --check-trustdb\n",
         shellBeta, "migrate-pubring"},
        {"basename", "/usr/bin/gdbtui",
         "#!/bin/sh\n\nprog=$(basename $0 tui)\n\ndir=$(dirname $0)\nif [ \"$dir\" != \".\" ]; then\n"
         "   prog=$dir/$prog\nfi\n\nexec $prog --tui \"$@\"\n",
         shellBeta, "gdbtui"},
        {"mktemp -t", "/usr/bin/xvfb-run",
         "#!/bin/sh\nPROGNAME=xvfb-run\nXVFB_RUN_TMPDIR=\"$(mktemp -d -t $PROGNAME.XXXXXX)\"\n"
         "AUTHFILE=\"$XVFB_RUN_TMPDIR/Xauthority\"\nxauth -f \"$AUTHFILE\" add :99 . 0123\n"
         "rm -r \"$XVFB_RUN_TMPDIR\"\n",
         shellBeta, "xvfb-run"},
        {"mktemp --tmpdir", "/usr/bin/apt-key",
         "#!/bin/sh\nGPGHOMEDIR=\"$(mktemp --directory --tmpdir 'apt-key-gpghome.XXXXXXXXXX')\"\n"
         "echo \"keyring $GPGHOMEDIR/pubring.gpg\" > \"${GPGHOMEDIR}/gpg.1.sh\"\n"
         "cat >&2 \"$GPGHOMEDIR/aptwarnings.log\"\n",
         shellBeta, "apt-key"},
        {"mktemp in a subshell", "/usr/bin/tzselect",
         "#!/bin/bash\n: ${TZDIR=/usr/share/zoneinfo}\nTZ_COUNTRY_TABLE=$TZDIR/iso3166.tab\n"
         "{ tmp=`(mktemp -d) 2>/dev/null` || {\n\ttmp=${TMPDIR-/tmp}/tzselect.$$ &&\n"
         "\t(umask 77 && mkdir -- \"$tmp\")\n    };} &&\n"
         "    (iconv -f UTF-8 -t //TRANSLIT <\"$TZ_COUNTRY_TABLE\" >$tmp/iso3166.tab) \\\n"
         "        2>/dev/null &&\n    TZ_COUNTRY_TABLE=$tmp/iso3166.tab\n",
         shellBeta, "tzselect"},
        {"a part of an argument not given cut out", "/usr/bin/pcre2-config",
         "#!/bin/sh\n\nprefix=/usr\nexec_prefix=${prefix}\nexec_prefix_set=no\n\n"
         "while test $# -gt 0; do\n  case \"$1\" in\n"
         "  -*=*) optarg=`echo \"$1\" | sed 's/[-_a-zA-Z0-9]*=//'` ;;\n  *) optarg= ;;\n  esac\n\n"
         "  case $1 in\n    --prefix=*)\n      prefix=$optarg\n"
         "      if test $exec_prefix_set = no ; then\n        exec_prefix=$optarg\n      fi\n      ;;\n"
         "    --cflags)\n      if test ${prefix}/include != /usr/include ; then\n"
         "        includes=-I${prefix}/include\n      fi\n      echo $includes \n      ;;\n"
         "  esac\n  shift\ndone\n",
         shellBeta, "pcre2-config"},
        // A script it runs is a process of its own: what that one sets stays there.
        {"a variable a script it runs sets",
         "bin/beta-flags",
         "#!/bin/sh\ndir=/usr/lib/beta\nversion=`~/bin/beta-version --short`\n"
         "exec \"$dir/beta\" --version \"$version\"\n",
         shellBeta,
         {},
         {{"bin/beta-version", "#!/bin/sh\nread -r dir < ~/.config/beta/dir\necho \"$dir\"\n"}}},
        {"backquotes nested", "/usr/bin/lessfile",
         "#!/bin/sh\nBASENAME=`basename $0`\nLESSFILE=lessfile\n"
         "\tFULLPATH=`cd \\`dirname $0\\`;pwd`/$BASENAME\n\n\tcase \"$SHELL\" in\n\t\t*)\n"
         "\t\t\tif [ $BASENAME = $LESSFILE ]; then\n"
         "\t\t\t\techo \"export LESSOPEN=\\\"$FULLPATH %s\\\";\"\n\t\t\tfi\n\t\t\t;;\n\tesac\n",
         shellBeta, "lessfile"},
        // Other interpreters' code: only its strings may name places; print() is no command.
        {"a system Python program calling print()", "/usr/bin/greet", greetProgram, pythonBeta, "greet"},
        {"python through env", "bin/beta.py", "#!/usr/bin/env python3\n# it's the greeter\nprint('hello')\n",
         "from pathlib import Path\nimport os\nos.execv(Path.home() / \"opt\" / \"alpha-2.1\" / \"beta\", "
         "[])\n"},
        {"python through env -S", "bin/beta-u.py", "#!/usr/bin/env -S python3 -u\nprint(\"hello\")\n",
         "import os\nos.execv(os.path.join(os.environ['HOME'], 'opt/alpha-2.1/beta'), [])\n"},
        {"perl, its POD and comments", "bin/beta.pl",
         "#!/usr/bin/perl -w\nuse strict;\nprint STDERR \"Usage: $0 file\\n\" unless @ARGV;\n# Don't run "
         "this as "
         "root.\n\n=head1 NAME\n\nbeta - it's what prints\n\n=cut\n\nprint \"ok\\n\";\n",
         "exec glob('~/opt/alpha-2.1/beta');\n"},
        {"ruby", "bin/beta.rb", "#!/usr/bin/ruby\nprint \"hello\\n\"\n# it's Ruby\nputs 'hello'\n",
         "exec File.join(Dir.home, 'opt', 'alpha-2.1', 'beta')\n"},
        {"node", "bin/beta.js", "#!/usr/bin/env node\n// it's Node\nconsole.log('hello');\n",
         "require('child_process').spawn(require('path').join(require('os').homedir(), "
         "'opt/alpha-2.1/beta'));\n"},
        {"lua", "bin/beta.lua", "#!/usr/bin/lua5.4\nprint(\"hello\")\n-- it's Lua\n",
         "os.execute(os.getenv(\"HOME\") .. \"/opt/alpha-2.1/beta\")\n"},
        {"php", "bin/beta.php", "#!/usr/bin/php\n<?php\nprint(\"hello\\n\");\n// it's PHP\n",
         "passthru(getenv('HOME') . '/opt/alpha-2.1/beta');\n"},
        {"tclsh", "bin/beta.tcl", "#!/usr/bin/tclsh\n# it's Tcl\nputs {it's here}\n",
         "exec \"$env(HOME)/opt/alpha-2.1/beta\"\n"},
        {"awk", "bin/beta.awk", "#!/usr/bin/awk -f\n# it's awk\nBEGIN {\n    print \"hello\"\n}\n",
         "BEGIN { system(ENVIRON[\"HOME\"] \"/opt/alpha-2.1/beta\") }\n"},
        // Strings are read as the language writes them: its own interpolations are no shell's.
        {"perl's interpolation", "bin/beta-pg.pl",
         "#!/usr/bin/perl\nmy $v = shift;\nmy $postgres = \"${PgCommon::binroot}$v/bin/postgres\";\n"
         "print \"$postgres\\n\";\n",
         "exec glob('~/opt/alpha-2.1/beta');\n"},
        // A pattern is matched only where the code globs it, however deep in the call.
        {"python globbing", "bin/beta-glob.py",
         "#!/usr/bin/python3\nimport fnmatch, glob, os, sys\nhome = os.path.expanduser('~')\n"
         "print(fnmatch.fnmatch(sys.argv[1], '~/opt/*/beta'))\n"
         "print(glob.glob(os.path.join(home, '*.txt')))\n",
         "for path in glob.glob(os.path.expanduser(\"~/opt/alpha-*/beta\")):\n    os.execv(path, [path])\n"},
        {"python globbing a pattern from the home", "bin/beta-home.py",
         "#!/usr/bin/python3\nfrom pathlib import Path\nimport os\nprint('hello')\n",
         "for path in Path.home().glob('opt/alpha-*/beta'):\n    os.execv(path, [path.name])\n"},
        {"python globbing a pattern joined to the home", "bin/beta-join.py",
         "#!/usr/bin/python3\nimport glob, os\nhome = os.path.expanduser('~')\n"
         "print('alpha notes:', glob.glob(os.path.join(home, 'Documents', '*')))\n",
         "for path in glob.glob(home + \"/opt/alpha-*/beta\"):\n    os.execv(path, [path])\n"},
        {"perl globbing without brackets", "bin/beta-glob.pl",
         "#!/usr/bin/perl\nmy @notes = glob \"~/Documents/*.txt\";\nprint \"~/opt/*/beta\\n\";\n",
         "my ($beta) = glob(\"~/opt/*/beta\");\nexec $beta;\n"},
        {"perl's glob operator", "bin/beta-angle.pl",
         "#!/usr/bin/perl\nwhile (my $line = <STDIN>) {\n    print $line if length($line) < 80;\n}\n",
         "for my $beta (<~/opt/alpha-*/beta>) {\n    exec $beta;\n}\n"},
        {"ruby globbing", "bin/beta-glob.rb",
         "#!/usr/bin/ruby\nputs Dir[File.expand_path('~/Documents/*.txt')].size\nputs '~/opt/*/beta'\n",
         "exec Dir.glob(File.expand_path('~/opt/alpha-?.?/beta')).first\n"},
        {"a template of node's", "bin/beta-tpl.js",
         "#!/usr/bin/env node\nconst dir = process.argv[2];\nconsole.log(`${dir.trim()}/config.json`);\n",
         "require('child_process').spawn(require('path').join(require('os').homedir(), "
         "'opt/alpha-2.1/beta'));\n"},
        // awk reads its program as awk: the file -f names, or its first word.
        {"awk -f given a file", "tools/beta-count.awk", "# it's awk\n{ n++ }\nEND { print n }\n",
         "END { system(ENVIRON[\"HOME\"] \"/opt/alpha-2.1/beta\") }\n", "awk -f ~/tools/beta-count.awk"},
        {"awk's program in a script", "bin/beta-count",
         "#!/bin/sh\nexec gawk -v OFS=, '{ n++ } END { print n @BETA@}' \"$@\"\n",
         "; system(ENVIRON[\"HOME\"] \"/opt/alpha-2.1/beta\") "},
        // The file an interpreter is given, and code it reads from a here-document.
        {"python3 given a file", "tools/beta-launcher.py", "import sys\nprint('hello', sys.argv)\n",
         pythonBeta, "python3 ~/tools/beta-launcher.py"},
        {"perl given a file", "tools/beta-start.pl", "print \"hello\\n\";\n",
         "exec \"$ENV{HOME}/opt/alpha-2.1/beta\";\n", "perl ~/tools/beta-start.pl"},
        {"tclsh given a file", "tools/beta-start.tcl", "puts {it's here}\n",
         "exec \"$env(HOME)/opt/alpha-2.1/beta\"\n", "tclsh ~/tools/beta-start.tcl"},
        {"python3 -c reaching the home", "", "",
         "; os.execv(os.path.join(os.path.expanduser(\"~\"), \"opt\", \"alpha-2.1\", \"beta\"), [])",
         "python3 -c 'import os@BETA@'"},
        {"python3 reading a here-document", "bin/beta-here",
         "#!/bin/sh\npython3 - \"$@\" <<'EOF'\nimport sys\nprint(sys.argv)\n@BETA@EOF\n", pythonBeta},
    };
    // Each shell's text is still read as commands; its `print` is the Perl program's, read as Perl.
    for (const char* line :
         {"#!/bin/bash", "#!/bin/dash", "#!/usr/bin/zsh", "#!/bin/ksh", "#!/bin/mksh", "#!/bin/busybox sh",
          "#!/usr/bin/env fish", "#!/bin/csh", "#!/usr/bin/tcsh", "#!/usr/bin/env -S bash -e", ""})
        scripts.push_back({line, "bin/beta-shell",
                           std::string(line) + (*line ? "\n" : "") + "print -r -- hello\n", shellBeta});
    for (const Script& script : scripts) {
        for (const bool beta : {false, true}) {
            const Machine at;
            const std::string what = std::string(script.what) + (beta ? ", starting Beta" : "");
            std::string text = script.text;
            if (const size_t mark = text.find("@BETA@"); mark != std::string::npos)
                text.replace(mark, 6, beta ? script.beta : "");
            else if (beta)
                text += script.beta;
            if (!script.path.empty()) at.executable(at.place(script.path), text);
            for (const auto& [path, more] : script.more) at.executable(at.place(path), more);
            std::string exec = !script.exec.empty()           ? script.exec
                               : script.path.starts_with('/') ? script.path.substr(script.path.rfind('/') + 1)
                                                              : "~/" + script.path;
            if (const size_t mark = exec.find("@BETA@"); mark != std::string::npos)
                exec.replace(mark, 6, beta ? script.beta : "");
            const std::string body = "[Desktop Entry]\nType=Application\nName=Beta\nExec=" + exec + "\n";
            if (script.path.starts_with('/'))
                at.machine.systemEntry("beta", body);
            else
                at.machine.userEntry("beta", body);

            const InstalledInventory inventory = InstalledInventory::discover(at.sources, "");
            const auto alpha = std::ranges::find(inventory.apps, "alpha", &InstalledApp::bundleID);
            ASSERT_NE(alpha, inventory.apps.end()) << what;
            EXPECT_EQ(alpha->companion, beta ? "" : at.folder) << what;
            EXPECT_EQ(alpha->programFolder, beta ? at.folder : "") << what;
            EXPECT_FALSE(alpha->programFolderUnread) << what << ": read in full";
            std::vector<std::string> taken;
            for (const CleanupItem& item : AppInventory::uninstallItems(*alpha, {}))
                taken.push_back(item.path);
            EXPECT_EQ(std::ranges::count(taken, at.folder), beta ? 0 : 1) << what;
            EXPECT_EQ(std::ranges::count_if(
                          taken, [&](const std::string& path) { return path.starts_with(at.folder + "/"); }),
                      0)
                << what;
        }
    }
}

/// The common single-program layouts keep their judgement beside the scripts a desktop commonly
/// holds: a system Python program calling print(), `which`, a user script re-running itself
/// through pkexec, a zsh script printing.
TEST(ScriptLanguagesTest, CommonScriptsLeaveEverySingleProgramLayoutAsItIs) {
    const auto beside = [](const test::FakeLinuxApps& machine, ApplicationSources& sources) {
        const auto executable = [&](const std::string& path, const std::string& text) {
            ::chmod(machine.write(path, text).c_str(), 0755);
        };
        sources.searchPath = {machine.root() + "/usr/bin"};
        executable(machine.root() + "/usr/bin/print", printProgram);
        executable(machine.root() + "/usr/bin/which", whichProgram);
        executable(machine.root() + "/usr/bin/greet", greetProgram);
        machine.systemEntry("greet", "[Desktop Entry]\nType=Application\nName=Greet\nExec=greet %U\n");
        executable(machine.home() + "/bin/sync-root",
                   "#!/bin/sh\n[ \"$(id -u)\" = 0 ] || exec pkexec \"$0\" \"$@\"\nwhich rsync\n");
        machine.userEntry("sync-root",
                          "[Desktop Entry]\nType=Application\nName=Sync\nExec=~/bin/sync-root\n");
        executable(machine.home() + "/bin/hello", "#!/usr/bin/zsh\nprint -r -- hello\n");
        machine.userEntry("hello", "[Desktop Entry]\nType=Application\nName=Hello\nExec=~/bin/hello\n");
    };
    for (const test::SingleProgramLayout& layout : test::singleProgramLayouts())
        test::expectJudged(layout, beside);
}

/// What an interpreter is given is read as its code, not as shell text, and never as a program a
/// launcher runs: its strings name places, its text is kept for the net, and it is no script of
/// the program's own (`scriptRead`). A shell given the file reads it as shell text, whatever its
/// `#!` line says: there `print` is a program of the search path.
TEST(ScriptLanguagesTest, TheFileAnInterpreterIsGivenIsReadInItsLanguage) {
    const test::TempDir dir;
    const std::string home = dir.makeDir("home");
    const std::string bin = dir.makeDir("usr/bin");
    const std::string beta = dir.writeFile("home/opt/alpha/beta", test::elfProgram());
    const std::string gamma = dir.writeFile("home/opt/gamma/gamma", test::elfProgram());
    ::chmod(dir.writeFile("usr/bin/print", "#!/bin/sh\nexec ~/opt/gamma/gamma\n").c_str(), 0755);
    const std::string code = "#!/usr/bin/python3\nimport "
                             "os\nprint('hello')\nos.execv(os.path.expanduser('~/opt/alpha/beta'), [])\n";
    const std::string launcher = dir.writeFile("home/bin/beta-launcher.py", code);
    const auto names = [](const EntryLaunches::Launch& launch, const std::string& path) {
        return std::ranges::find(launch.paths, path) != launch.paths.end();
    };
    const auto entry = [](const std::string& exec) {
        DesktopEntry entry;
        entry.type = "Application";
        entry.exec = exec;
        return entry;
    };
    EntryLaunches launches({home, {bin}});
    const EntryLaunches::Launch given = launches.of(entry("python3 ~/bin/beta-launcher.py"));
    EXPECT_TRUE(names(given, beta));
    EXPECT_FALSE(names(given, gamma)) << "print() is no program";
    EXPECT_FALSE(given.unknown);
    EXPECT_EQ(given.runtimeFile, launcher);
    EXPECT_EQ(given.texts.back(), code);
    EXPECT_EQ(launches.scriptRead(launcher), nullptr) << "no launcher runs it";

    EntryLaunches shells({home, {bin}});
    const EntryLaunches::Launch shell = shells.of(entry("sh ~/bin/beta-launcher.py"));
    EXPECT_TRUE(names(shell, gamma)) << "print is a program";
    EXPECT_FALSE(shell.unknown);
    EXPECT_NE(shells.scriptRead(launcher), nullptr);
}

/// A string is globbed where a glob call is given it, in brackets or not, however deep in its
/// arguments; a string outside the call, or given to another call, is not.
TEST(ScriptLanguagesTest, AStringIsGlobbedWhereAGlobCallIsGivenIt) {
    struct Case {
        ScriptLanguage language;
        std::string code;
        std::vector<bool> globbed; ///< for each string, in order
    };
    const Case cases[] = {
        {ScriptLanguage::python,
         "glob.glob(os.path.join(os.path.expanduser('~'), 'a-*', f(x['k']))) + ['b*']\nfnmatch('c*', 'd')\n",
         {true, true, true, false, false, false}},
        {ScriptLanguage::perl,
         "my @a = glob \"~/a*\"; my @b = bsd_glob('b*'); print 'c*';\n",
         {true, true, false}},
        {ScriptLanguage::perl,
         "for (<~/a-*/b>) { print <STDIN> if $x <3 and $y> 2; print 'c'; }\n",
         {true, false}},
        {ScriptLanguage::ruby, "Dir.glob \"a*\"\nDir[\"b*\"] + h[\"c\"]\n", {true, true, false}},
        {ScriptLanguage::javascript,
         "globSync(`a*`); glob('b*').then(() => run('c'));\n",
         {true, true, false}},
        {ScriptLanguage::python, "# glob('a*')\nprint(\"glob(\", 'b*')\n", {false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeText::literals(c.code, c.language).globbed, c.globbed) << c.code;
}

/// The strings of each language's code, past its comments, POD and data, as its interpreter
/// quotes them.
TEST(ScriptLanguagesTest, CodeStringsAreReadAsEachLanguageQuotesThem) {
    struct Case {
        const char* what;
        ScriptLanguage language;
        std::string code;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"python comments and triple quotes",
         ScriptLanguage::python,
         "# it's a comment\n'''it's \"doc\"'''\nx = \"a\" + 'b'  # don't\n",
         {"it's \"doc\"", "a", "b"}},
        {"python: a quote left open ends with its line",
         ScriptLanguage::python,
         "x = 'open\ny = \"b\"\n",
         {"open", "b"}},
        {"perl POD, comments, $#, data",
         ScriptLanguage::perl,
         "# don't\n=pod\n\nit's 'no' code\n\n=cut\nmy $n = $#list; print \"a\";\n__END__\n'data'\n",
         {"a"}},
        {"perl here-document",
         ScriptLanguage::perl,
         "print <<\"END\";\nit's ~/x\nEND\nprint 'b';\n",
         {"it's ~/x\n", "b"}},
        {"ruby =begin and a shift",
         ScriptLanguage::ruby,
         "=begin\nit's\n=end\nlist<<item\nputs 'a'\n",
         {"a"}},
        {"javascript comments and a template",
         ScriptLanguage::javascript,
         "// it's\n/* don't */ const a = `x\ny`; const b = 'c';\n",
         {"x\ny", "c"}},
        {"lua comments and long brackets",
         ScriptLanguage::lua,
         "-- it's\n--[[ don't\n]] s = [==[a]]b]==] t = 'c'\n",
         {"a]]b", "c"}},
        {"tcl braces are no quotes", ScriptLanguage::tcl, "puts {it's}\nexec \"a\"\n", {"a"}},
        {"awk", ScriptLanguage::awk, "# it's\n{ print \"a\" }\n", {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeText::strings(c.code, c.language), c.strings) << c.what;
}

} // namespace
} // namespace pelx
