#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Applications/EntryLaunches.h"
#include "Applications/WordExpansion.h"
#include "Platform/Files/PathComponents.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

/// A machine with a search path and a home, programs in both, and links among them.
class EntryLaunchesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string home = dir.makeDir("home");
    std::string bin = dir.makeDir("usr/bin");

    std::string file(const std::string& relative) const { return dir.writeFile(relative, "program"); }
    void link(const std::string& target, const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(dir / relative).parent_path());
        std::filesystem::create_symlink(target, dir / relative);
    }
    static DesktopEntry entry(const std::string& exec, std::optional<std::string> workingFolder = {},
                              std::optional<std::string> tryExec = {}) {
        DesktopEntry entry;
        entry.type = "Application";
        entry.exec = exec;
        entry.workingFolder = std::move(workingFolder);
        entry.tryExec = std::move(tryExec);
        return entry;
    }
    static bool names(const EntryLaunches::Launch& launch, const std::string& path) {
        return std::ranges::find(launch.paths, path) != launch.paths.end();
    }
};

TEST_F(EntryLaunchesTest, FindsWhatAnEntryMayStartTheWayTheDesktopStartsIt) {
    file("home/opt/alpha/beta");
    link(home + "/opt/alpha/beta", "home/.local/bin/beta");
    file("usr/bin/tool");
    file("home/.local/bin/tool");
    file("home/opt/lambda/mu");
    file("home/opt/gamma/delta");
    file("home/opt/Logseq-linux-x64.AppImage");
    file("home/opt/eta/eta");
    link("loop-b", "home/loop-a");
    link("loop-a", "home/loop-b");
    ASSERT_EQ(::mkfifo((home + "/fifo").c_str(), 0600), 0);
    link(home + "/fifo", "home/.local/bin/pipe");

    const std::string beta = home + "/opt/alpha/beta";
    const std::string delta = home + "/opt/gamma/delta";
    struct Case {
        const char* what;
        DesktopEntry entry;
        std::optional<std::string> program;
        std::vector<std::string> named; ///< among the paths
    };
    const Case cases[] = {
        {"a bare name through a link in ~/.local/bin",
         entry("beta %U"),
         beta,
         {home + "/.local/bin/beta", beta}},
        {"a bare name at every match, the first runs",
         entry("tool"),
         bin + "/tool",
         {bin + "/tool", home + "/.local/bin/tool"}},
        {"relative to Path=", entry("./mu", home + "/opt/lambda"), home + "/opt/lambda/mu", {}},
        {"relative to Path= from the home", entry("./mu", "~/opt/lambda"), home + "/opt/lambda/mu", {}},
        {"~ is the home", entry("~/opt/gamma/delta --data ~/opt/zeta/db"), delta, {home + "/opt/zeta/db"}},
        {"// is one slash", entry("/" + home + "//opt/gamma//delta"), delta, {delta}},
        {"env unwrapped",
         entry("env A=1 B=\"x y\" ~/opt/Logseq-linux-x64.AppImage"),
         home + "/opt/Logseq-linux-x64.AppImage",
         {}},
        {"env with options", entry("/usr/bin/env -u HOME -i -- " + delta), delta, {}},
        {"sh -c with one plain command", entry("sh -c \"~/opt/gamma/delta --x\""), delta, {}},
        {"bash -lc, exec and env inside", entry("bash -lc 'exec env A=1 beta'"), beta, {}},
        {"an option's value is a path",
         entry("tool --config=/etc/tool/conf"),
         bin + "/tool",
         {"/etc/tool/conf"}},
        {"TryExec names a program",
         entry("flatpak run org.example.Eta", {}, "~/opt/eta/eta"),
         std::nullopt,
         {home + "/opt/eta/eta"}},
        // Bad input: less is known, what is named still counts.
        {"a -c string with a pipe: its paths count",
         entry("sh -c \"cd ~/opt/epsilon && ./run | tee ~/opt/epsilon/log\""),
         std::nullopt,
         {home + "/opt/epsilon", home + "/opt/epsilon/log"}},
        {"a shell running a script", entry("sh ~/opt/gamma/delta"), std::nullopt, {delta}},
        {"quotes left open",
         entry("~/opt/gamma/delta \"~/opt/theta"),
         std::nullopt,
         {delta, home + "/opt/theta"}},
        {"a loop of links", entry("~/loop-a"), std::nullopt, {home + "/loop-a"}},
        {"a link to a FIFO", entry("pipe"), std::nullopt, {home + "/fifo"}},
        {"relative without Path=", entry("./mu"), std::nullopt, {}},
        {"nowhere", entry("no-such-program --help"), std::nullopt, {}},
        {"a folder is no program", entry("~/opt/gamma"), std::nullopt, {home + "/opt/gamma"}},
    };
    EntryLaunches launches({home, {bin}});
    for (const Case& c : cases) {
        const EntryLaunches::Launch launch = launches.of(c.entry);
        EXPECT_EQ(launch.program, c.program) << c.what;
        if (c.program) {
            EXPECT_TRUE(names(launch, *c.program)) << c.what;
        }
        for (const std::string& path : c.named) EXPECT_TRUE(names(launch, path)) << c.what << ": " << path;
    }
    EXPECT_TRUE(launches.of(entry("no-such-program")).paths.empty()) << "a bare name names only its matches";
}

/// Whatever launcher or shell syntax stands around it, every word that may be a path or a program
/// counts where something is found, with every link met on its way and the folders programs start
/// in; the program is found past launchers of other programs.
TEST_F(EntryLaunchesTest, EveryWordMayBeAPathAndAProgramWhateverStartsIt) {
    const std::string alpha = home + "/opt/alpha";
    const std::string real = home + "/tools/beta-real";
    file("home/opt/alpha/alpha");
    file("home/tools/beta-real");
    link(real, "home/opt/alpha/beta");
    link(alpha + "/beta", "home/.local/bin/beta");
    file("home/opt/alpha/beta.jar");
    file("home/opt/alpha/beta.py");
    file("home/opt/alpha/beta-data/work.db");
    file("home/opt/gamma/gamma");
    file("home/opt/gamma/run/tool-run");
    for (const char* program : {"home/opt/alpha/alpha", "home/tools/beta-real", "home/opt/gamma/gamma"})
        std::filesystem::permissions(dir / program, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    const std::string link = alpha + "/beta";
    struct Case {
        const char* what;
        DesktopEntry entry;
        std::optional<std::string> program;
        std::vector<std::string> named; ///< among the paths
        std::vector<std::string> folders = {};
    };
    DesktopEntry withAction = entry("beta-tool");
    withAction.actionExecs = {"nice ~/opt/gamma/gamma --new", "sh -c 'cd ~/opt/alpha; ./beta.py'"};
    const Case cases[] = {
        {"a bare name after any launcher, through a chain of links",
         entry("gamemoderun beta %U"),
         real,
         {home + "/.local/bin/beta", link, real}},
        {"options and their values before the program",
         entry("nice -n 5 ~/opt/alpha/alpha --tray"),
         alpha + "/alpha",
         {alpha + "/alpha"}},
        {"an interpreter's script relative to Path=",
         entry("python3 beta.py", alpha),
         std::nullopt,
         {alpha + "/beta.py", alpha},
         {alpha}},
        {"an option's word relative to Path=",
         entry("java -jar beta.jar", alpha),
         std::nullopt,
         {alpha + "/beta.jar"}},
        {"a relative word without Path= is read from the home",
         entry("prime-run opt/gamma/gamma"),
         home + "/opt/gamma/gamma",
         {}},
        {"env -C names a folder and reads from it",
         entry("env -C ~/opt/alpha ./alpha"),
         alpha + "/alpha",
         {alpha},
         {alpha}},
        {"a -c string of several commands, cd changing where the next start",
         entry("sh -c \"cd ~/opt/alpha && ./alpha --data beta-data/work.db 2>>log\""),
         alpha + "/alpha",
         {alpha, alpha + "/beta-data/work.db"},
         {alpha}},
        {"$HOME and ${HOME} in a -c string",
         entry("bash -c 'exec \"$HOME/opt/alpha/alpha\" < ${HOME}/opt/alpha/beta-data/work.db'"),
         alpha + "/alpha",
         {alpha + "/beta-data/work.db"}},
        {"a -c string's redirections, subshells and substitutions",
         entry("sh -c \"(true) | cat > ~/opt/alpha/out; x=$(~/opt/gamma/gamma)\""),
         home + "/opt/gamma/gamma",
         {alpha + "/out"}},
        {"a bare word found relative to the starting folder",
         entry("tool-run", home + "/opt/gamma/run"),
         std::nullopt,
         {home + "/opt/gamma/run/tool-run"}},
        {"every action's Exec counts, the program is Exec's",
         withAction,
         std::nullopt,
         {home + "/opt/gamma/gamma", alpha + "/beta.py"},
         {alpha}},
        {"TryExec by name", entry("flatpak run org.example.Beta", {}, "beta"), std::nullopt, {link, real}},
    };
    EntryLaunches launches({home, {bin}});
    for (const Case& c : cases) {
        const EntryLaunches::Launch launch = launches.of(c.entry);
        EXPECT_EQ(launch.program, c.program) << c.what;
        for (const std::string& path : c.named) EXPECT_TRUE(names(launch, path)) << c.what << ": " << path;
        for (const std::string& folder : c.folders)
            EXPECT_NE(std::ranges::find(launch.folders, folder), launch.folders.end())
                << c.what << ": " << folder;
    }
    // A word found as a regular file, with the way to it.
    const auto files = launches.of(entry("gamemoderun beta")).files;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], (EntryLaunches::File{
                            home + "/.local/bin/beta", real, {home + "/.local/bin/beta", real, link, real}}));
}

/// Words as the shell expands them and lists inside words: each counts where it leads, an element
/// of a list only where something is found.
TEST_F(EntryLaunchesTest, WordsAreReadAsTheShellExpandsThem) {
    const std::string alpha = home + "/opt/alpha";
    file("home/opt/alpha/beta");
    file("home/opt/alpha/bin/tool-b");
    file("home/opt/alpha/beta.jar");
    file("home/opt/alpha/beta notes.html");
    file("home/opt/My Alpha/beta");
    file("home/opt/alpha/beta.pl");
    file("home/opt/alpha/beta.rb");
    const std::string user = lastPathComponent(home);
    struct Case {
        const char* what;
        std::string exec;
        std::vector<std::string> named;          ///< among the paths
        std::optional<std::string> program = {}; ///< when one is expected
    };
    const Case cases[] = {
        {"a PATH list in env, its folders searched for the bare word",
         "env PATH=/usr/local/bin:/usr/bin:~/opt/alpha beta",
         {alpha, alpha + "/beta"},
         alpha + "/beta"},
        {"PATH= in a -c string adds its folders",
         "sh -c 'PATH=\"$PATH:$HOME/opt/alpha/bin\" exec tool-b'",
         {alpha + "/bin", alpha + "/bin/tool-b"}},
        {"a class path", "java -cp /usr/share/java/x.jar:~/opt/alpha/beta.jar Main", {alpha + "/beta.jar"}},
        {"a library path", "env LD_LIBRARY_PATH=/usr/lib:~/opt/alpha ~/opt/gamma/gamma", {alpha}},
        {"an option's value with ~", "tool --config=~/opt/alpha/beta.ini", {alpha + "/beta.ini"}},
        {"a file URL, percent-decoded",
         "xdg-open file://" + alpha + "/beta%20notes.html",
         {alpha + "/beta notes.html"}},
        {"fish -c", "fish -c 'cd ~/opt/alpha; ./beta'", {alpha, alpha + "/beta"}, alpha + "/beta"},
        {"csh -c", "csh -c '~/opt/alpha/beta'", {alpha + "/beta"}, alpha + "/beta"},
        {"tcsh -c", "tcsh -c 'exec ~/opt/alpha/beta'", {alpha + "/beta"}, alpha + "/beta"},
        {"$(…) inside double quotes",
         "sh -c 'cd \"$(dirname ~/opt/alpha/beta)\" && ./beta'",
         {alpha, alpha + "/beta"}},
        {"backquotes inside double quotes",
         "sh -c 'cd \"`dirname ~/opt/alpha/beta`\"; ./beta'",
         {alpha + "/beta"}},
        {"$0 is the word after the string",
         "sh -c \"$(dirname $0)/beta\" ~/opt/alpha/alpha",
         {alpha + "/beta"}},
        {"$1 too", "bash -c 'exec \"${1%/*}/beta\" --x' run ~/opt/alpha/alpha", {alpha + "/beta"}},
        {"$USER", "sh -c 'exec " + parentPath(home) + "/$USER/opt/alpha/beta'", {alpha + "/beta"}},
        {"${NAME:-default}: the default",
         "sh -c 'exec \"${BETA_HOME:-$HOME/opt/alpha}/beta\"'",
         {alpha + "/beta"}},
        {"${NAME:-default}: the value",
         "sh -c 'B=~/opt/alpha; exec \"${B:-/nowhere}/beta\"'",
         {alpha + "/beta"}},
        {"a variable set before",
         "sh -c 'export D=\"$HOME/opt/alpha\"; cd \"$D\" && ./beta'",
         {alpha + "/beta"}},
        {"python3 -c's strings",
         "python3 -c 'import os; os.execv(os.path.expanduser(\"~/opt/alpha/beta\"), [])'",
         {alpha + "/beta"}},
        {"perl -e's strings", "perl -le 'exec \"" + alpha + "/beta\"'", {alpha + "/beta"}},
        {"node -e's strings",
         "node -e \"require('child_process').spawn('opt/alpha/beta')\"",
         {alpha + "/beta"}},
        {"flags clustered before the code option",
         "python3 -Ic \"import os; os.execv('" + alpha + "/beta', [])\"",
         {alpha + "/beta"}},
        {"an option with its value attached is no code option: the script follows",
         "perl -Ilib/site ~/opt/alpha/beta.pl",
         {alpha + "/beta.pl"}},
        {"nor one whose value is letters ending like one",
         "ruby -Ilibe ~/opt/alpha/beta.rb",
         {alpha + "/beta.rb"}},
        {"a backslash keeps the blank",
         "~/opt/My\\ Alpha/beta",
         {home + "/opt/My Alpha/beta"},
         home + "/opt/My Alpha/beta"},
    };
    EntryLaunches launches({home, {bin}});
    for (const Case& c : cases) {
        const EntryLaunches::Launch launch = launches.of(entry(c.exec));
        for (const std::string& path : c.named) EXPECT_TRUE(names(launch, path)) << c.what << ": " << path;
        if (c.program) {
            EXPECT_EQ(launch.program, c.program) << c.what;
        }
        EXPECT_FALSE(launch.unknown) << c.what;
    }
    ASSERT_EQ(user, "home");
    // A list's element counts only where something is found; what cannot be told names nothing.
    const auto launch =
        launches.of(entry("env LD_LIBRARY_PATH=/nowhere/lib:~/opt/missing X=$1/opt:$NOPE/y tool"));
    for (const std::string& path : {std::string("/nowhere/lib"), home + "/opt/missing", std::string("/y")})
        EXPECT_FALSE(names(launch, path)) << path;
    EXPECT_FALSE(names(launches.of(entry("xdg-open file://otherhost" + alpha + "/beta%20notes.html")),
                       alpha + "/beta notes.html"))
        << "a file URL of another host names no path here";
}

/// A word is expanded as the script's own shell would (braces in bash, not in sh; patterns against
/// the folders; a variable set nowhere empty, one the session sets as it gives it); what still
/// cannot be told is kept by its fixed start, and only a program with none is unknown.
TEST_F(EntryLaunchesTest, AWordThatCannotBeSpelledOutLeadsWhereItsStartLeads) {
    const std::string alpha = home + "/opt/alpha-2.1";
    file("home/opt/alpha-2.1/beta");
    struct Case {
        const char* what;
        std::string exec;
        std::vector<std::string> named;           ///< among the paths
        std::vector<std::string> notNamed = {};   ///< not among them
        std::vector<std::string> openStarts = {}; ///< exactly
        EntryUnread unread = EntryUnread::none;
    };
    const Case cases[] = {
        {"braces in bash", "bash -c 'exec ~/opt/{alpha-2.1,alpha-old}/beta'", {alpha + "/beta"}},
        {"no braces in sh", "sh -c 'exec ~/opt/{alpha-2.1,alpha-old}/beta'", {}, {alpha + "/beta"}},
        {"a pattern", "sh -c 'exec ~/opt/alph?-*/beta'", {alpha + "/beta"}},
        {"a hidden name is matched only by a dot",
         "sh -c 'exec ~/opt/*/beta ~/*/alpha-2.1'",
         {alpha + "/beta"},
         {home + "/.hidden/alpha-2.1"}},
        {"a variable set nowhere is empty", "sh -c 'exec \"$JAVA_HOME/bin/java\"'", {"/bin/java"}},
        {"a variable the session sets", "sh -c 'exec \"$BETA_HOME/beta\"'", {alpha + "/beta"}},
        {"$PWD", "sh -c 'cd ~/opt && exec \"$PWD/alpha-2.1/beta\"'", {alpha + "/beta"}},
        {"a substitution past a fixed start",
         "sh -c 'exec ~/opt/alpha-$(uname -m)/beta'",
         {},
         {},
         {home + "/opt/alpha-"}},
        {"read past a fixed start", "sh -c 'read v; exec ~/opt/$v'", {}, {}, {home + "/opt/"}},
        {"a value of no path",
         "sh -c '[ \"$(id -u)\" = 0 ] || exec ~/opt/alpha-2.1/beta'",
         {alpha + "/beta"}},
        {"a program with nothing fixed",
         "sh -c 'exec \"$(cat ~/.config/beta/dir)\"'",
         {},
         {},
         {},
         EntryUnread::anywhere},
        {"a path with nothing fixed",
         "sh -c 'beta --data \"$(cat f)/work.db\"'",
         {},
         {},
         {},
         EntryUnread::anywhere},
    };
    dir.makeDir("home/.hidden/alpha-2.1");
    EntryLaunches launches({home, {bin}, {}, {{"BETA_HOME", {alpha}}}});
    for (const Case& c : cases) {
        const EntryLaunches::Launch launch = launches.of(entry(c.exec));
        for (const std::string& path : c.named) EXPECT_TRUE(names(launch, path)) << c.what << ": " << path;
        for (const std::string& path : c.notNamed)
            EXPECT_FALSE(names(launch, path)) << c.what << ": " << path;
        EXPECT_EQ(launch.openStarts, c.openStarts) << c.what;
        EXPECT_EQ(launch.unknown, c.unread != EntryUnread::none) << c.what;
        EXPECT_EQ(launch.unread, c.unread) << c.what;
    }
}

/// A program that is a text file is read as a -c string: what it may start counts, three scripts
/// deep, each once; past its limits the entry is unknown. Nothing is run.
TEST_F(EntryLaunchesTest, AScriptTheEntryRunsIsReadForWhatItStarts) {
    const std::string alpha = home + "/opt/alpha";
    dir.writeFile("home/opt/alpha/beta", "\x7f"
                                         "ELF program");
    file("home/tools/helper");
    const std::string wrapper = "#!/bin/sh\n# it's the launcher\nexec \"$HOME/opt/alpha/beta\" \"$@\"\n";
    dir.writeFile("home/.local/bin/beta", wrapper);
    dir.writeFile("home/tools/plain", "cd ~/opt/alpha && ./beta\n");
    dir.writeFile("home/tools/notes", "cat >&2 <<-'END'\n\tit's only data\n\tEND\nexec ~/opt/alpha/beta\n");
    dir.writeFile("home/tools/s1", "exec ~/tools/s2\n");
    dir.writeFile("home/tools/s2", "exec ~/tools/s3\n");
    dir.writeFile("home/tools/s3", "exec ~/tools/s4\n");
    dir.writeFile("home/tools/s4", "exec ~/opt/alpha/beta\n");
    dir.writeFile("home/tools/loop", "exec ~/tools/loop\n");
    dir.writeFile("home/tools/real-script", "exec \"$(dirname \"$0\")/helper\"\n");
    link(home + "/tools/real-script", "home/.local/bin/linked");
    const std::string exec = "exec ~/opt/alpha/beta\n";
    dir.writeFile("home/tools/full", exec + std::string((64u << 10) - exec.size(), '#'));
    dir.writeFile("home/tools/large", exec + std::string((64u << 10) - exec.size() + 1, '#'));
    dir.writeFile("home/tools/late-nul", exec + std::string(5000, '#') + std::string(1, '\0'));
    dir.writeFile("home/tools/binary", std::string("\x7f"
                                                   "ELF\x02\x01\x01\0 exec ~/opt/alpha/beta",
                                                   29));
    dir.writeFile("home/tools/nul", std::string("exec ~/opt/alpha/beta\0", 22));
    dir.writeFile("home/tools/payload",
                  "#!/bin/sh\n" + exec + "exit 0\n" + std::string("\x1f\x8b\x08\0\0payload", 12));
    dir.writeFile("home/tools/here-sh", "sh <<EOF\nexec ~/opt/alpha/beta\nEOF\n");
    dir.writeFile("home/tools/here-bash",
                  "bash -s run <<-'END'\n\tcd ~/opt/alpha && exec ./beta \"$1\"\n\tEND\n");
    dir.writeFile("home/tools/here-string", "exec bash <<< 'exec ~/opt/alpha/beta'\n");
    dir.writeFile("home/tools/here-python",
                  "python3 - <<EOF\nimport os\nos.execv(os.path.expanduser('~/opt/alpha/beta'), [])\nEOF\n");
    dir.writeFile("home/tools/here-data", "python3 ~/tools/tool.py <<EOF\nexec ~/opt/alpha/beta\nEOF\n");
    dir.writeFile("home/tools/pipe-sh", "echo 'exec ~/opt/alpha/beta' | sh\n");
    dir.writeFile("home/tools/file-sh", "sh < ~/tools/plain\n");
    dir.writeFile("home/tools/pipe-python", "cat ~/tools/code.py |& python3\n");
    dir.writeFile("home/tools/or-bash", "test -x ~/opt/alpha/beta || exec bash\n");
    // One script starting 31 or 32 others: 32 scripts read for an entry are the most.
    for (const int children : {31, 32}) {
        std::string fan;
        for (int i = 0; i < children; ++i) {
            dir.writeFile("home/tools/fan/" + std::to_string(i), "true\n");
            fan += "~/tools/fan/" + std::to_string(i) + "\n";
        }
        dir.writeFile("home/tools/fan" + std::to_string(children), fan);
    }
    struct Case {
        const char* what;
        std::string exec;
        bool unknown;
        std::vector<std::string> named = {};
        std::vector<std::string> unnamed = {};
    };
    const Case cases[] = {
        {"a wrapper in ~/.local/bin, by name", "beta %F", false, {alpha + "/beta"}},
        {"without #!, as /bin/sh runs it", "~/tools/plain", false, {alpha, alpha + "/beta"}},
        {"past a here-document", "~/tools/notes", false, {alpha + "/beta"}},
        {"through sh, whatever its mode", "sh ~/tools/plain", false, {alpha + "/beta"}},
        {"three scripts deep", "~/tools/s2", false, {alpha + "/beta"}},
        {"a fourth is not read", "~/tools/s1", true, {}, {alpha + "/beta"}},
        {"a script running itself is read once", "~/tools/loop", false},
        {"$0 as named and where it leads", "linked", false, {home + "/tools/helper"}},
        {"64 KiB", "~/tools/full", false, {alpha + "/beta"}},
        {"past 64 KiB", "~/tools/large", true, {}, {alpha + "/beta"}},
        // Text holding a NUL is run as the kernel or /bin/sh sees fit: not read, unknown.
        {"a NUL past the first bytes", "~/tools/late-nul", true, {}, {alpha + "/beta"}},
        {"a binary is a program", "~/tools/binary", false, {}, {alpha + "/beta"}},
        {"text holding a NUL is not read", "~/tools/nul", true, {}, {alpha + "/beta"}},
        {"a #! script with a payload appended", "~/tools/payload", true, {}, {alpha + "/beta"}},
        {"a shell reads a here-document", "~/tools/here-sh", false, {alpha + "/beta"}},
        {"bash -s reads one, its words the arguments", "~/tools/here-bash", false, {alpha, alpha + "/beta"}},
        {"a shell reads a here-string", "~/tools/here-string", false, {alpha + "/beta"}},
        {"an interpreter reads a here-document as its code", "~/tools/here-python", false, {alpha + "/beta"}},
        {"a here-document given to a script is its data", "~/tools/here-data", false, {}, {alpha + "/beta"}},
        {"a shell reading a pipe", "~/tools/pipe-sh", true},
        {"a shell reading a file", "~/tools/file-sh", true},
        {"an interpreter reading a pipe", "~/tools/pipe-python", true},
        {"a shell reading what the terminal gives it, after ||", "~/tools/or-bash", false},
        {"32 scripts read", "~/tools/fan31", false},
        {"a 33rd is not read", "~/tools/fan32", true},
        {"a script only given to a program is not read", "cat ~/tools/plain", false, {}, {alpha + "/beta"}},
    };
    EntryLaunches launches({home, {bin}});
    for (const Case& c : cases) {
        const EntryLaunches::Launch launch = launches.of(entry(c.exec));
        EXPECT_EQ(launch.unknown, c.unknown) << c.what;
        for (const std::string& path : c.named) EXPECT_TRUE(names(launch, path)) << c.what << ": " << path;
        for (const std::string& path : c.unnamed) EXPECT_FALSE(names(launch, path)) << c.what << ": " << path;
    }
    EXPECT_EQ(launches.of(entry("sh ~/tools/plain")).program, std::nullopt)
        << "what a script starts is not the entry's program";
    // The texts searched later: the entry's own, after its escapes, then each script's as read.
    DesktopEntry withAll = entry("beta %F", "~/opt", "beta");
    withAll.actionExecs = {"~/tools/plain --new"};
    const EntryLaunches::Launch launch = launches.of(withAll);
    EXPECT_EQ(launch.program, home + "/.local/bin/beta");
    EXPECT_EQ(launch.texts, (std::vector<std::string>{"beta %F", "beta", "~/opt", "~/tools/plain --new",
                                                      wrapper, "cd ~/opt/alpha && ./beta\n"}));
}

/// A runtime lying in the folder its file was unpacked with (the nearest above the file named
/// after it, below the home; else the file's own) makes that file the entry's program; one outside
/// that folder leaves the entry with no program.
TEST(EntryLaunchesRuntimeTest, ARuntimeInTheFolderOfTheFileItRunsMakesItTheProgram) {
    struct Case {
        const char* what;
        const char* home;    ///< under the temporary folder
        const char* runtime; ///< under the home
        const char* file;    ///< under the home
        bool program;        ///< the file is the entry's program
    };
    const Case cases[] = {
        {"beside the file's folder", "home", "opt/alpha/jre/bin/java", "opt/alpha/lib/alpha-2.1.jar", true},
        {"in the file's own folder", "home", "opt/alpha/jre/bin/java", "opt/alpha/alpha.jar", true},
        {"a folder named after another program", "home", "opt/alpha/jre/bin/java", "opt/alpha/lib/beta.jar",
         false},
        {"the home named after the file", "alpha", "tools/jre/bin/java", "games/alpha.jar", false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string home = dir.makeDir(c.home);
        const std::string runtime = dir.writeFile(std::string(c.home) + "/" + c.runtime, "\x7f"
                                                                                         "ELF");
        ::chmod(runtime.c_str(), 0755);
        const std::string file = dir.writeFile(std::string(c.home) + "/" + c.file, "PK\x03\x04");
        EntryLaunches launches({home, {}});
        DesktopEntry entry;
        entry.type = "Application";
        entry.exec = DesktopEntry::execOf({runtime, "-jar", file});
        const EntryLaunches::Launch launch = launches.of(entry);
        EXPECT_EQ(launch.program, c.program ? std::optional(file) : std::nullopt) << c.what;
    }
}

/// A relative folder of the search path is read from where the entry starts.
TEST_F(EntryLaunchesTest, ARelativeSearchFolderIsReadFromWhereTheEntryStarts) {
    file("home/opt/delta/bin/delta");
    EntryLaunches launches({home, {bin, "bin", "."}});
    EXPECT_EQ(launches.of(entry("delta", home + "/opt/delta")).program, home + "/opt/delta/bin/delta");
    EXPECT_EQ(launches.of(entry("delta", home + "/opt/delta/bin")).program, home + "/opt/delta/bin/delta");
    EXPECT_EQ(launches.of(entry("delta")).program, std::nullopt);
}

/// A script naming many paths in one deep folder costs each path its new parts only: the work
/// counted through `looks` grows with the script, not with how deep the folder lies (each path
/// once looked at every folder above it again).
TEST_F(EntryLaunchesTest, PathsInOneDeepFolderCostTheirNewPartsOnly) {
    const auto looks = [&](int depth) {
        std::string deep = "/deep" + std::to_string(depth);
        for (int i = 0; i < depth; ++i) deep += "/d";
        std::filesystem::create_directories(dir / ("home" + deep));
        std::string text = "D=\"$HOME" + deep + "\"\n";
        for (int i = 0; i < 50; ++i) text += "test -e \"$D/file" + std::to_string(i) + "\"\n";
        const std::string script = dir.writeFile("home/tools/deep" + std::to_string(depth), text);
        EntryLaunches fresh({home, {bin}});
        EXPECT_FALSE(fresh.of(entry(script)).unknown);
        return fresh.looks();
    };
    const size_t shallow = looks(100), deeper = looks(200);
    // The hundred further folders are looked at a few times in all, not once a path.
    EXPECT_LE(deeper - shallow, 100u * 6) << shallow << " " << deeper;
}

/// Thousands of nested launchers are read in one pass, down to the program; the work counted
/// through `looks` grows linearly with the entry and with a script's length.
TEST_F(EntryLaunchesTest, DeepNestingEndsWithTheProgram) {
    file("home/opt/gamma/gamma");
    const auto nested = [](int n) {
        std::string launchers;
        for (int i = 0; i < n; ++i) launchers += "env A=1 nice -n 1 sh ";
        return launchers;
    };
    const auto looks = [&](const std::string& exec) {
        EntryLaunches fresh({home, {bin}});
        (void)fresh.of(entry(exec));
        return fresh.looks();
    };
    const auto script = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "PATH=\"$PATH:$HOME/p" + std::to_string(i) +
                    "\"; V=\"$V$V/x\"; cd \"$(dirname \"$V\")\"; "
                    "tool" +
                    std::to_string(i) + " \"$V\" ~/opt/gamma/g" + std::to_string(i) + "\n";
        return dir.writeFile("home/tools/s" + std::to_string(n), text);
    };
    // Each further part of the same size costs what the one before did (a quadratic reading would
    // cost more each time).
    const std::pair<std::function<size_t(int)>, int> sizes[] = {
        {[&](int n) { return looks(nested(n) + "~/opt/gamma/gamma"); }, 300},
        {[&](int n) { return looks(script(n)); }, 150}}; // within a script's 64 KiB
    for (const auto& [sized, n] : sizes) {
        const size_t one = sized(n), two = sized(2 * n), three = sized(3 * n);
        EXPECT_GT(two - one, static_cast<size_t>(n));
        EXPECT_LE(three - two, two - one + (two - one) / 16) << one << " " << two << " " << three;
    }
    const std::string launchers = nested(2000);
    EntryLaunches launches({home, {bin}});
    EXPECT_EQ(launches.of(entry(launchers + "-c 'cd ~/opt/gamma; ./gamma'")).program,
              home + "/opt/gamma/gamma");
    EXPECT_EQ(launches.of(entry(launchers + "~/opt/gamma/gamma")).program, std::nullopt)
        << "past a launcher only an executable file runs";
    std::filesystem::permissions(dir / "home/opt/gamma/gamma", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    EntryLaunches again({home, {bin}});
    EXPECT_EQ(again.of(entry(launchers + "~/opt/gamma/gamma")).program, home + "/opt/gamma/gamma");
    // Bad input of the same length ends too.
    std::string assignments;
    for (int i = 0; i < 8000; ++i) assignments += "a=";
    std::string substitutions, defaults;
    for (int i = 0; i < 4000; ++i) {
        substitutions += "\"$(`";
        defaults += "${A:-";
    }
    for (const std::string& exec :
         {assignments, "sh -c '" + std::string(8000, '(') + "'", "sh -c \"" + std::string(8000, '\''),
          "sh -c '" + substitutions + "'", "sh -c 'exec " + defaults + "'"})
        EXPECT_EQ(again.of(entry(exec)).program, std::nullopt);
}

/// An entry read alike before in one batch (an autostart copy of a menu entry, the program
/// folders' reading of the script an entry runs) is not read again: it costs no look and gives
/// what a reading of its own gives, its own texts first. One differing in anything read is read.
TEST_F(EntryLaunchesTest, AnEntryReadAlikeBeforeIsNotReadAgain) {
    file("home/opt/alpha/beta");
    const std::string wrapper =
        dir.writeFile("home/.local/bin/alpha", "#!/bin/sh\ncd ~/opt/alpha && exec ./beta \"$@\"\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    DesktopEntry withAction = entry(wrapper + " %U");
    withAction.actionExecs = {wrapper + " --new"};
    struct Case {
        const char* what;
        DesktopEntry second;
        bool readAgain;
    };
    const Case cases[] = {
        {"the same words, written otherwise", entry("\"" + wrapper + "\""), false},
        {"another word", entry(wrapper + " ~/opt/gamma"), true},
        {"a TryExec", entry(wrapper + " %U", {}, "~/opt/delta"), true},
        {"a Path", entry(wrapper + " %U", "~/opt"), true},
        {"an action", withAction, true},
    };
    for (const Case& c : cases) {
        EntryLaunches launches({home, {bin}});
        ASSERT_TRUE(names(launches.of(entry(wrapper + " %U")), home + "/opt/alpha/beta"));
        const size_t looks = launches.looks();
        const EntryLaunches::Launch second = launches.of(c.second);
        EXPECT_EQ(launches.looks() > looks, c.readAgain) << c.what;
        EntryLaunches alone({home, {bin}});
        EXPECT_EQ(second, alone.of(c.second)) << c.what;
    }
}

/// A wrapper an entry names bare (`Exec=alpha`, found in ~/.local/bin) is read once: the program
/// folders' reading of ~/.local/bin/alpha reads the same. Not where the bare name may name more.
TEST_F(EntryLaunchesTest, AProgramNamedBareIsReadOnceWithThePathItLeadsTo) {
    file("home/opt/alpha/beta");
    const std::string wrapper = dir.writeFile(
        "home/.local/bin/alpha",
        "#!/bin/sh\ncd ~/opt/alpha && exec ./beta \"$@\" --data ~/opt/gamma-$(cat ~/.config/alpha/v)\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    const DesktopEntry byPath = entry(DesktopEntry::execOf({wrapper}));
    struct Case {
        const char* what;
        std::string elsewhere; ///< another file named alpha, relative to the machine
        DesktopEntry bare;
        bool readAgain;
        bool searched = false; ///< ~/.local/bin on the search path too
    };
    const Case cases[] = {
        {"found in ~/.local/bin only", "", entry("alpha"), false},
        {"~/.local/bin on the search path too", "", entry("alpha"), false, true},
        {"found in a search folder too", "usr/bin/alpha", entry("alpha"), true},
        {"found beside where it starts too", "home/alpha", entry("alpha"), true},
        {"started in a folder of its own", "", entry("alpha", "~/opt"), true},
        {"given a word", "", entry("alpha ~/opt/delta"), true},
    };
    for (const Case& c : cases) {
        if (!c.elsewhere.empty()) file(c.elsewhere);
        std::vector<std::string> searchPath{bin};
        if (c.searched) searchPath.push_back(home + "/.local/bin");
        EntryLaunches launches({home, searchPath});
        ASSERT_TRUE(names(launches.of(c.bare), wrapper)) << c.what;
        const size_t looks = launches.looks();
        const EntryLaunches::Launch second = launches.of(byPath);
        EXPECT_EQ(launches.looks() > looks, c.readAgain) << c.what;
        EntryLaunches alone({home, searchPath});
        EXPECT_EQ(second, alone.of(byPath)) << c.what;
        if (!c.elsewhere.empty()) std::filesystem::remove(dir / c.elsewhere);
    }
}

/// A word read from a folder that may be anything past its start may be anything under that
/// start, unless the start is the root or a start of the home's path: then it may lead anywhere.
TEST_F(EntryLaunchesTest, AWordReadFromAFolderThatMayBeAnythingLeadsUnderItsStart) {
    struct Case {
        const char* what;
        std::string folder; ///< where the script changes into, before what cannot be told
        bool unknown;
    };
    const std::string under = home.substr(0, home.rfind('/') + 2); // the home's parent and a letter
    const Case cases[] = {
        {"a system folder", "/usr/lib/beta-", false},
        {"a folder of the home", home + "/.cache/beta-", false},
        {"the home", home + "/", true},
        {"a start of the home's path", under, true},
        {"the root", "/", true},
    };
    for (const Case& c : cases) {
        const std::string wrapper =
            dir.writeFile("home/.local/bin/beta", "#!/bin/sh\ncd " + c.folder +
                                                      "\"$(cat ~/.config/beta/dir)\" || exit 1\n" +
                                                      "exec ./beta-\"$(cat ~/.config/beta/flavour)\"\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        EntryLaunches launches({home, {bin}});
        const EntryLaunches::Launch launch = launches.of(entry("beta"));
        EXPECT_EQ(launch.unknown, c.unknown) << c.what;
        EXPECT_EQ(std::ranges::count(launch.openStarts, c.folder), 1) << c.what;
    }
}

TEST_F(EntryLaunchesTest, ALinkedHomeIsReadWhereItLeads) {
    const std::string real = dir.makeDir("data/u");
    file("data/u/opt/gamma/delta");
    link(real, "linked");
    EntryLaunches launches({dir / "linked", {}});
    const auto launch = launches.of(entry("~/opt/gamma/delta"));
    EXPECT_EQ(launch.program, real + "/opt/gamma/delta");
    EXPECT_EQ(launch.named, dir / "linked/opt/gamma/delta");
}

/// A program on a network or FUSE mount that does not answer is unknown; its paths still count,
/// and nothing waits on it.
TEST_F(EntryLaunchesTest, AMountThatDoesNotAnswerLeavesTheProgramUnknown) {
    const std::string dead = dir.makeDir("home/opt/Remote");
    file("home/opt/Remote/remote");
    link(dead + "/remote", "home/.local/bin/remote");
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dead +
                                             " rw - fuse.sshfs me@host: rw\n");
    std::vector<std::string> asked;
    EntryLaunches launches({home,
                            {},
                            {.procRoot = dir / "proc",
                             .space = [&](const std::string& mount) -> std::optional<FileSystemSpace> {
                                 asked.push_back(mount);
                                 return std::nullopt;
                             },
                             .timeout = std::chrono::seconds(60)}});
    for (const std::string exec :
         {"~/opt/Remote/remote --data ~/opt/Tool/plugins", "remote ~/opt/Tool/plugins"}) {
        const auto launch = launches.of(entry(exec));
        EXPECT_EQ(launch.program, std::nullopt) << exec;
        EXPECT_TRUE(launch.unknown) << exec << ": it may be a script";
        EXPECT_TRUE(names(launch, home + "/opt/Tool/plugins")) << exec;
    }
    EXPECT_TRUE(names(launches.of(entry("~/opt/Remote/remote")), dead + "/remote"));
    // Started there, by Path=, env -C or cd: the folder counts, nothing in it is looked for.
    for (const DesktopEntry& there : {entry("./remote --data ~/opt/Tool/plugins", dead),
                                      entry("env -C " + dead + " remote ~/opt/Tool/plugins"),
                                      entry("sh -c 'cd ~/opt/Remote && remote ~/opt/Tool/plugins'")}) {
        const auto launch = launches.of(there);
        EXPECT_EQ(launch.program, std::nullopt) << *there.exec;
        EXPECT_TRUE(names(launch, dead)) << *there.exec;
        EXPECT_TRUE(names(launch, home + "/opt/Tool/plugins")) << *there.exec;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{dead})) << "asked once, then remembered";
    EXPECT_EQ(launches.read(dead + "/x.desktop", ""), std::nullopt);
    EXPECT_EQ(launches.entryFiles(dead), std::nullopt) << "what it holds is not known";
}

/// Bytes of the text never stand for what the reading marks itself: a substitution's mark written
/// into a script names nothing (not the substitution it points at, nor itself over and over), and
/// however a word is built its readings stay few and short. Each is read in work bounded by its
/// length, counted through `looks`.
TEST_F(EntryLaunchesTest, HostileTextIsReadInBoundedWorkAndFakesNoMark) {
    const std::string alpha = home + "/opt/alpha/alpha";
    file("home/opt/alpha/alpha");
    const std::string mark = "\x01"
                             "0"
                             "\x02";
    struct Case {
        const char* what;
        std::string exec;
        std::string plain; ///< a text of the same shape with nothing hostile, for the work it costs
    };
    std::string readings = "sh -c '";
    for (int i = 0; i < 8; ++i) readings += "A=/nowhere/a" + std::to_string(i) + "; ";
    const Case cases[] = {
        {"a mark pointing at another substitution",
         "sh -c ': \"$(echo ~/opt/alpha/alpha)\"; exec " + mark + "'",
         "sh -c ': \"$(echo ~/opt/alpha/alpha)\"; exec xxx'"},
        {"marks pointing at the substitution holding them", "sh -c 'exec \"$(echo " + mark + mark + ")\"'",
         "sh -c 'exec \"$(echo xxxxxx)\"'"},
        {"a mark too large for any number", "sh -c 'exec \"$(echo \x01" + std::string(20, '9') + "\x02)\"'",
         "sh -c 'exec \"$(echo " + std::string(22, 'x') + ")\"'"},
        {"half a mark in a -c string", "sh -c 'exec ~/opt/alpha/alpha\x01'",
         "sh -c 'exec ~/opt/alpha/alphax'"},
        {"half a mark in Exec", "~/opt/alpha/alpha\x01", "~/opt/alpha/alphax"},
        {"a word longer than a reading is kept",
         "~/opt/alpha" + std::string(WordExpansion::maximumLength, '/') + "alpha",
         "~/opt/alpha" + std::string(WordExpansion::maximumLength, 'x') + "alpha"},
        {"a word of more readings than are kept", readings + "exec $A$A$A$A$A$A'",
         readings + "exec xxxxxxxxxxxx'"},
    };
    for (const Case& c : cases) {
        EntryLaunches launches({home, {bin}});
        const EntryLaunches::Launch launch = launches.of(entry(c.exec));
        EXPECT_EQ(launch.program, std::nullopt) << c.what;
        EXPECT_TRUE(launch.started.empty()) << c.what;
        EntryLaunches plain({home, {bin}});
        (void)plain.of(entry(c.plain));
        EXPECT_LE(launches.looks(), plain.looks() + 8 * WordExpansion::maximumReadings)
            << c.what << ": " << launches.looks() << " against " << plain.looks();
    }
}

/// A folder searched for a bare program word (a search path folder, one a `PATH=` adds,
/// ~/.local/bin, where a runtime opens its file) on a disk that does not answer may hold the
/// program that runs: unknown, unless a folder searched before it holds the word.
TEST_F(EntryLaunchesTest, ASearchFolderThatDoesNotAnswerLeavesABareWordUnknown) {
    const std::string dead = dir.makeDir("remote/bin");
    dir.makeDir("home/.local/bin");
    dir.writeFile("usr/bin/tool", "\x7f"
                                  "ELF program");
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + dead +
                                             " rw - fuse.sshfs me@host: rw\n3 1 0:51 / " + home +
                                             "/.local/bin rw - fuse.sshfs me@host: rw\n");
    const platform::PlaceResolver::Sources places = {
        .procRoot = dir / "proc",
        .space = [](const std::string&) -> std::optional<FileSystemSpace> { return std::nullopt; },
        .timeout = std::chrono::seconds(60)};
    struct Case {
        const char* what;
        std::vector<std::string> searchPath;
        DesktopEntry entry;
        std::optional<std::string> program;
        bool unknown;
    };
    const Case cases[] = {
        {"a search folder before the match", {dead, bin}, entry("tool"), std::nullopt, true},
        {"one after it", {bin, dead}, entry("tool"), bin + "/tool", false},
        {"~/.local/bin, searched last", {bin}, entry("no-such-tool"), std::nullopt, true},
        {"a folder PATH= adds",
         {bin},
         entry("sh -c 'PATH=\"$PATH:" + dead + "\"; exec tool-b'"),
         std::nullopt,
         true},
        {"where a runtime opens its file", {bin}, entry("java -jar app.jar", dead), std::nullopt, true},
    };
    for (const Case& c : cases) {
        EntryLaunches launches({home, c.searchPath, places});
        const EntryLaunches::Launch launch = launches.of(c.entry);
        EXPECT_EQ(launch.program, c.program) << c.what;
        EXPECT_EQ(launch.unknown, c.unknown) << c.what;
    }
}

} // namespace
} // namespace pelx
