#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "Applications/FolderMention.h"
#include "Applications/HomePrograms.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Program = HomePrograms::Program;

} // namespace

void PrintTo(const HomePrograms::Program& program, std::ostream* out) {
    *out << "{" << program.path << ", " << program.manager << (program.own ? ", own" : ", not own") << ", "
         << program.size << (program.unknownEntry ? ", an entry unknown" : "") << "}";
}

namespace {

/// A home with programs unpacked in its program folders, and the traps beside them.
class HomeProgramsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string home = dir.makeDir("home");

    std::string file(const std::string& relative, const std::string& contents = "program") const {
        return dir.writeFile("home/" + relative, contents);
    }
    std::string appImage(const std::string& relative) const {
        return file(relative, std::string("\x7f"
                                          "ELF\x02\x01\x01\x00"
                                          "AI\x02",
                                          11));
    }
    /// What entries with these commands start.
    std::vector<EntryLaunches::Launch> launches(const std::vector<std::vector<std::string>>& commands) const {
        EntryLaunches reader({home, {}});
        std::vector<EntryLaunches::Launch> started;
        for (const std::vector<std::string>& command : commands) {
            DesktopEntry entry;
            entry.exec = "";
            for (const std::string& word : command) *entry.exec += "\"" + word + "\" ";
            started.push_back(reader.of(entry));
        }
        return started;
    }
    void link(const std::string& target, const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(home + "/" + relative).parent_path());
        std::filesystem::create_symlink(target, home + "/" + relative);
    }
};

TEST_F(HomeProgramsTest, TheTopFolderOfAProgramUnpackedInTheHome) {
    file(".local/opt/Discord/Discord");
    file("opt/Tool/bin/tool");
    file("Applications/Editor/editor");
    appImage("Applications/Notes.AppImage");
    file("opt/script.sh");
    file("opt/bin/shared-tool");
    file("opt/share/tool/run");
    file(".local/bin/tool");
    file("opt/Documents/run");
    file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/opt/Documents\"\n");
    file(".local/share/JetBrains/Toolbox/apps/intellij-idea/bin/idea.sh");
    file(".local/share/JetBrains/Toolbox/bin/jetbrains-toolbox");
    file("elsewhere/Real/Linked");
    link(home + "/elsewhere/Real", "opt/Linked");
    file("opt/Given/Given");
    ASSERT_EQ(::chown((home + "/opt/Given").c_str(), test::unprivilegedUid(), test::unprivilegedGid()), 0);

    const HomePrograms programs(home, ::geteuid(), {});
    struct Case {
        std::vector<std::string> command;
        std::optional<Program> program;
    };
    const Case cases[] = {
        {{home + "/.local/opt/Discord/Discord", "--start-minimized"},
         Program{home + "/.local/opt/Discord", ""}},
        {{home + "/opt/Tool/bin/tool"}, Program{home + "/opt/Tool", ""}},
        {{home + "/Applications/Editor/editor"}, Program{home + "/Applications/Editor", ""}},
        {{home + "/Applications/Notes.AppImage"}, Program{home + "/Applications/Notes.AppImage", ""}},
        {{home + "/.local/share/JetBrains/Toolbox/apps/intellij-idea/bin/idea.sh"},
         Program{home + "/.local/share/JetBrains/Toolbox/apps/intellij-idea", "JetBrains Toolbox"}},
        // Wrappers run something else: no folder is taken from them or their arguments.
        {{"env", "FOO=1", home + "/opt/Tool/bin/tool"}, std::nullopt},
        {{"/usr/bin/python3.11", home + "/opt/Tool/bin/tool"}, std::nullopt},
        {{home + "/opt/Tool/bin/bash"}, std::nullopt},
        {{"flatpak", "run", "org.example.Notes"}, std::nullopt},
        // Not one program's folder: only named, the program sized as its real file.
        {{home + "/opt/script.sh"}, Program{home + "/opt", "", false, home + "/opt/script.sh"}},
        {{home + "/opt/bin/shared-tool"},
         Program{home + "/opt/bin", "", false, home + "/opt/bin/shared-tool"}},
        {{home + "/opt/share/tool/run"},
         Program{home + "/opt/share/tool", "", false, home + "/opt/share/tool/run"}},
        {{home + "/opt/Documents/run"},
         Program{home + "/opt/Documents", "", false, home + "/opt/Documents/run"}},
        {{home + "/opt/Linked/Linked"},
         Program{home + "/opt/Linked", "", false, home + "/elsewhere/Real/Linked"}},
        {{home + "/opt/Given/Given"}, Program{home + "/opt/Given", "", false, home + "/opt/Given/Given"}},
        // Elsewhere in the home: named where it lies, never taken.
        {{home + "/.local/bin/tool"}, Program{home + "/.local/bin", "", false, home + "/.local/bin/tool"}},
        {{home + "/.local/share/JetBrains/Toolbox/bin/jetbrains-toolbox"},
         Program{home + "/.local/share/JetBrains/Toolbox/bin", "", false,
                 home + "/.local/share/JetBrains/Toolbox/bin/jetbrains-toolbox"}},
        // Not in the home, or not there.
        {{home + "/opt/Missing/run"}, std::nullopt},
        {{home + "/opt/../opt/Tool/bin/tool"}, std::nullopt},
        {{home + "/opt/Tool/../../elsewhere/Real/Linked"}, std::nullopt},
        {{"tool"}, std::nullopt},
        {{"/usr/bin/tool"}, std::nullopt},
        {{home + "/tool"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(programs.of(c.command, "Tool"), c.program) << c.command.back();
}

TEST_F(HomeProgramsTest, AProgramFolderReachedThroughALinkIsNotTaken) {
    file("disk/opt/Tool/tool");
    link(home + "/disk/opt", "opt");
    link(home + "/disk/opt", ".local/opt");
    const HomePrograms programs(home, ::geteuid(), {});
    const std::string real = home + "/disk/opt/Tool/tool";
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", "", false, real}));
    EXPECT_EQ(programs.of({home + "/.local/opt/Tool/tool"}, "Tool"),
              (Program{home + "/.local/opt/Tool", "", false, real}));
}

/// Only a folder named after the program, nearest to it, holding no other program's path, no
/// project's or user's folder and no mount point, is taken; every other one is only named, and
/// the program sized as its file.
TEST_F(HomeProgramsTest, AFolderIsTheProgramsOnlyWhenItIsProvablyItsOwn) {
    struct Case {
        const char* program; ///< under the home
        const char* name;    ///< the entry's name
        const char* folder;  ///< the folder taken or named, under the home
        bool own;
    };
    const Case cases[] = {
        {".local/opt/Discord/Discord", "Discord", ".local/opt/Discord", true},
        {"opt/idea-IC-233.1/bin/idea.sh", "IntelliJ IDEA Community Edition", "opt/idea-IC-233.1", true},
        {"opt/Zotero_linux-x86_64/zotero", "Zotero", "opt/Zotero_linux-x86_64", true},
        {"opt/Telegram/Telegram", "Telegram Desktop", "opt/Telegram", true},
        {"opt/firefox/firefox", "Firefox Web Browser", "opt/firefox", true},
        {".local/opt/thunderbird/thunderbird", "Thunderbird", ".local/opt/thunderbird", true},
        {"opt/VSCode-linux-x64/code", "Visual Studio Code", "opt/VSCode-linux-x64", true},
        {"opt/jetbrains-toolbox-2.1.3.18901/jetbrains-toolbox", "JetBrains Toolbox",
         "opt/jetbrains-toolbox-2.1.3.18901", true},
        {"Applications/Games/foo/foo", "Foo", "Applications/Games/foo", true},
        {"Applications/Games/bar/bar.bin", "Bar", "Applications/Games/bar", true},
        // Not named after the program: the folder it was unpacked in is only named.
        {"opt/shared-tools/bin/alpha", "Alpha", "opt/shared-tools", false},
        {"Applications/Games/launch-all", "Games Launcher", "Applications/Games", false},
        {"opt/bin/opt", "Opt", "opt/bin", false},
        {"opt/opt/opt", "Opt", "opt/opt", false},
        {"opt/bin/bin", "Bin", "opt/bin", false},
        // Named after it, but another program lies in it.
        {"opt/suite/writer", "Suite Writer", "opt/suite", false},
        {"opt/suite/calc", "Suite Calc", "opt/suite", false},
        {"opt/Office/office", "Office", "opt/Office", false},
        {"opt/Studio/studio", "Studio", "opt/Studio", false},
        {"opt/Studio/bin/studio-cli", "Studio CLI", "opt/Studio", false},
        {"opt/Kit/kit", "Kit", "opt/Kit", false},
        {"opt/Player/player", "Player", "opt/Player", false},
        // Two entries of one program, one through a wrapper, one naming its own file.
        {"opt/Reader/reader", "Reader", "opt/Reader", true},
        // What its own entry names besides the program, a file it opens, is its own.
        {"opt/Pad/pad", "Pad", "opt/Pad", true},
        // Named by the entry's name alone: the program's only when it lies in it or its "bin".
        {"Applications/Arcade/launcher/run", "Arcade", "Applications/Arcade", false},
        {"opt/Launcher/bin/start", "Launcher", "opt/Launcher", true},
        {"opt/Viewer/start", "Viewer", "opt/Viewer", true},
        // A program built in its source tree: the folder is the user's project.
        {"opt/foo/build/foo", "Foo", "opt/foo", false},
        {"opt/worktree/worktree", "Worktree", "opt/worktree", false},
        {"opt/hgtool/hgtool", "Hg Tool", "opt/hgtool", false},
        {"opt/svntool/bin/svntool", "Svn Tool", "opt/svntool", false},
        {"opt/bzrtool/bzrtool", "Bzr Tool", "opt/bzrtool", false},
        // In a virtual environment: a project's, wherever the marker lies above it.
        {"opt/venvtool/bin/venvtool", "Venv Tool", "opt/venvtool", false},
        {"opt/proj/env/bin/proj", "Proj", "opt/proj", false},
        // Holding a user folder or a base folder that a link leads into.
        {"opt/notes/notes", "Notes", "opt/notes", false},
        {"opt/dots/dots", "Dots", "opt/dots", false},
        // A link inside leads out, but moving the folder moves the link alone.
        {"opt/Linker/linker", "Linker", "opt/Linker", true},
    };
    for (const Case& c : cases) file(c.program);
    file("opt/shared-tools/bin/beta");
    file("opt/shared-tools/beta-projects/work.db");
    file("Applications/Games/baz/baz");
    file("opt/Office/tools/convert");
    file("opt/Player/player-helper");
    link(home + "/opt/Player/player-helper", ".local/bin/player-helper");
    file("opt/Pad/notes.txt");
    file("opt/Kit/kit-helper");
    file("opt/foo/.git/HEAD");
    file("opt/foo/src/foo.c");
    file("opt/worktree/sub/.git", "gitdir: /elsewhere/.git/worktrees/sub\n");
    dir.makeDir("home/opt/hgtool/a/b/c/.hg");
    file("opt/svntool/share/.svn/entries");
    file("opt/bzrtool/.bzr");
    file("opt/venvtool/pyvenv.cfg", "home = /usr/bin\n");
    file("opt/proj/env/pyvenv.cfg", "home = /usr/bin\n");
    file("opt/notes/docs/letter.odt");
    link("opt/notes/docs", "Docs");
    file("opt/dots/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    link("opt/dots/config", ".config");
    link(home + "/Documents", "opt/Linker/documents");
    link(".", "opt/Linker/loop");
    const std::vector<std::vector<std::string>> started = {
        {home + "/opt/shared-tools/bin/alpha"},
        {home + "/opt/shared-tools/bin/beta", "%u"},
        {home + "/opt/suite/writer"},
        {home + "/opt/suite/calc"},
        {home + "/opt/Studio/studio"},
        {home + "/opt/Studio/bin/studio-cli", "--gui"},
        {home + "/opt/Kit/kit-helper", "--open", home + "/opt/Kit/kit"},
        {"/usr/bin/env", "A=1", home + "/Applications/Games/baz/baz"},
        {"/usr/bin/convert", "--with=" + home + "/opt/Office/tools/convert"},
        {home + "/.local/bin/player-helper"},
        {home + "/opt/Reader/reader"},
        {"env", "B=2", home + "/opt/Reader/reader", "--config", home + "/.config/reader.conf"},
        {home + "/opt/Pad/pad", "--open", home + "/opt/Pad/notes.txt"},
        {home + "/Applications/Games/foo/foo"},
        {"/usr/bin/firefox", "%u"},
    };
    const HomePrograms programs(home, ::geteuid(), launches(started));
    for (const Case& c : cases)
        EXPECT_EQ(programs.of({home + "/" + c.program}, c.name),
                  (Program{home + "/" + c.folder, "", c.own, c.own ? "" : home + "/" + c.program}))
            << c.program;
}

/// While what some entry starts is not fully known, no program folder is taken whole: it is named
/// and sized as itself, with the reason; an AppImage file is still its own, and a folder refused
/// for what is known keeps that reason.
TEST_F(HomeProgramsTest, WhileAnEntryIsUnknownNoFolderIsTakenWhole) {
    file("opt/Tool/tool");
    appImage("Applications/Notes.AppImage");
    file("opt/script.sh");
    std::vector<EntryLaunches::Launch> started = launches({{home + "/opt/Tool/tool"}});
    EXPECT_EQ(HomePrograms(home, ::geteuid(), started).of({home + "/opt/Tool/tool"}, "Tool"),
              (Program{home + "/opt/Tool", ""}));
    EntryLaunches::Launch unread;
    unread.unknown = true;
    started.push_back(unread);
    const HomePrograms programs(home, ::geteuid(), started);
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"),
              (Program{home + "/opt/Tool", "", false, home + "/opt/Tool", true}));
    EXPECT_EQ(programs.of({home + "/Applications/Notes.AppImage"}, "Notes"),
              (Program{home + "/Applications/Notes.AppImage", ""}));
    EXPECT_EQ(programs.of({home + "/opt/script.sh"}, "Script"),
              (Program{home + "/opt", "", false, home + "/opt/script.sh"}));
}

/// The net beneath the reading: a folder's path from the home, however the text prefixes, quotes
/// or encodes it, and only as a path: never a longer name, nor the same path from the root unless
/// that path goes through the home (as given or where it leads).
TEST(FolderMentionTest, TheFoldersPathFromTheHomeIsFoundAsAPathOnly) {
    struct Case {
        const char* text;
        const char* folder; ///< from the home
        bool found;
    };
    const Case cases[] = {
        {"~/opt/alpha/beta %U", "opt/alpha", true},
        {"beta --data $HOME/opt/alpha", "opt/alpha", true},
        {"/home/$USER/opt/alpha/beta", "opt/alpha", true},
        {"exec \"${XDG_DATA_HOME:-$HOME/.local/share}/../../opt/alpha/beta\"", "opt/alpha", true},
        {"xdg-open file:///home/u/opt/alpha/beta.html", "opt/alpha", true},
        {"env PATH=/usr/bin:~/opt/alpha beta", "opt/alpha", true},
        {"beta --config=~/opt/alpha", "opt/alpha", true},
        {"\"$HOME\"/opt/alpha/beta", "opt/alpha", true},
        {"cd && ./opt/alpha/beta", "opt/alpha", true},
        {"opt/alpha/beta", "opt/alpha", true},
        {"beta '~/opt/alpha'", "opt/alpha", true},
        {"rm -rf ~/opt/alpha*", "opt/alpha", true},
        {"# see ~/opt/alpha.\n", "opt/alpha", true},
        {"exec ~/opt/alpha$SUFFIX/beta", "opt/alpha", true},
        {"exec ~/opt/alpha%2Fbeta", "opt/alpha", true},
        {"open file:///home/u/opt/My%20Alpha/beta", "opt/My Alpha", true},
        {"exec ~/opt/My\\ Alpha/beta", "opt/My Alpha", true},
        {"exec \"$HOME/opt/My Alpha/beta\"", "opt/My Alpha", true},
        {"exec ~/.local/opt/alpha/beta", ".local/opt/alpha", true},
        {"exec ~/opt/alpha/beta", "opt/alpha/", true},
        // From the root through the home, as given or where it leads, however written.
        {"exec /home/u/opt/alpha/beta", "opt/alpha", true},
        {"ALPHA_DIR=\"/data/homes/u/opt/alpha\"", "opt/alpha", true},
        {"exec //home/./u//opt/alpha/beta", "opt/alpha", true},
        {"exec \"/home/u\"/opt/alpha/beta", "opt/alpha", true},
        {"open file:///home/u/opt/alpha/beta.html", "opt/alpha", true},
        {"exec /srv/../home/u/opt/alpha/beta", "opt/alpha", true},
        {"exec /opt/alpha/x /usr/opt/alpha/opt/alpha/y /home/u/opt/alpha/z", "opt/alpha", true},
        // Other folders, and a path from the root.
        {"~/opt/alphabet/beta", "opt/alpha", false},
        {"~/opt/alpha-2/beta", "opt/alpha", false},
        {"~/opt/alpha.bak/beta", "opt/alpha", false},
        {"~/myopt/alpha/beta", "opt/alpha", false},
        {"~/.opt/alpha/beta", "opt/alpha", false},
        {"/opt/alpha/beta", "opt/alpha", false},
        {"env PATH=/usr/bin:/opt/alpha/bin beta", "opt/alpha", false},
        {"exec \"/opt/alpha/alpha\"", "opt/alpha", false},
        {"exec '/opt/alpha/alpha'", "opt/alpha", false},
        {"ALPHA_DIR=\"/opt/alpha\"", "opt/alpha", false},
        {"xdg-open file:///opt/alpha/x", "opt/alpha", false},
        {"exec /usr/local/opt/alpha/bin/alpha", "opt/alpha", false},
        {"exec /home/linuxbrew/.linuxbrew/opt/alpha/bin/alpha", "opt/alpha", false},
        {"exec /home/u/x/opt/alpha/bin/alpha", "opt/alpha", false},
        {"exec /home/u2/opt/alpha/alpha", "opt/alpha", false},
        {"exec /opt/My\\ Alpha/beta", "opt/My Alpha", false},
        {"exec /usr/opt/alpha/opt/alpha/beta", "opt/alpha", false},
        {"exec ~/x.local/opt/alpha", ".local/opt/alpha", false},
        {"anything", "", false},
    };
    // The home as given, and where it leads.
    const std::vector<std::string> homes = {"/home/u", "/data/homes/u/"};
    for (const Case& c : cases) {
        EXPECT_EQ(FolderMention::found(c.text, c.folder, homes), c.found) << c.text;
        // Only the texts holding the folder's key word are searched: each text that names it does.
        const std::optional<std::string_view> key = FolderMention::key(c.folder);
        if (c.found && key) {
            const std::vector<std::string_view> words = FolderMention::words(c.text);
            EXPECT_NE(std::ranges::find(words, *key), words.end()) << c.text;
        }
    }
    // A home under "/home" is also reached through "/var/home", which systems with a read-only
    // root link it to, and the other way round.
    EXPECT_EQ(FolderMention::homeSpellings("/home/u/", "/data/homes/u"),
              (std::vector<std::string>{"/data/homes/u", "/home/u", "/var/home/u"}));
    EXPECT_EQ(FolderMention::homeSpellings("/var/home/u", "/var/home/u"),
              (std::vector<std::string>{"/home/u", "/var/home/u"}));
    EXPECT_EQ(FolderMention::homeSpellings("/root", "/root"), (std::vector<std::string>{"/root"}));
    EXPECT_EQ(FolderMention::key("opt/My Alpha"), "My");
    EXPECT_EQ(FolderMention::key("opt/+alpha"), std::nullopt)
        << "percent-encoded, its first letter is no word";
}

/// The mount rule on a reported mount id, wherever a mount can be made or not.
TEST_F(HomeProgramsTest, AFolderOnAMountOfItsOwnIsNotTaken) {
    file("opt/Tool/tool");
    file("opt/Disk/disk");
    file("opt/Unread/unread");
    file("opt/Holder/holder");
    file("opt/Holder/lib/data/photo.jpg");
    const std::map<std::string, uint64_t> mounts{{home + "/opt/Disk", 2}, {home + "/opt/Holder/lib/data", 3}};
    const HomePrograms programs(home, ::geteuid(), {},
                                [&](const std::string& path) -> std::optional<uint64_t> {
                                    if (path == home + "/opt/Unread") return std::nullopt;
                                    const auto mount = mounts.find(path);
                                    return mount == mounts.end() ? 1 : mount->second;
                                });
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", ""}));
    EXPECT_EQ(programs.of({home + "/opt/Disk/disk"}, "Disk"),
              (Program{home + "/opt/Disk", "", false, home + "/opt/Disk/disk"}));
    EXPECT_EQ(programs.of({home + "/opt/Unread/unread"}, "Unread"),
              (Program{home + "/opt/Unread", "", false, home + "/opt/Unread/unread"}));
    // Another mount deep inside goes with the folder.
    EXPECT_EQ(programs.of({home + "/opt/Holder/holder"}, "Holder"),
              (Program{home + "/opt/Holder", "", false, home + "/opt/Holder/holder"}));
}

/// Judging a folder reads nothing before the checks that need no read have passed, and walks a
/// program's folder and reads the mount table once for all of its entries: a folder of 100,000
/// folders is walked once, not once an entry.
TEST_F(HomeProgramsTest, AFolderIsWalkedOnceAndOnlyAfterTheChecksThatReadNothing) {
    file("opt/Big/big");
    dir.makeDir("home/opt/Big/data/a");
    dir.makeDir("home/opt/Big/data/b");
    file("opt/Tool/tool");
    file("opt/Studio/studio");
    file("opt/Studio/bin/studio-cli");
    file("opt/share/tool/run");
    file("Applications/Arcade/launcher/run");
    for (const char* folder : {"opt/Studio/docs", "opt/share/tool/lib", "Applications/Arcade/levels"})
        dir.makeDir("home/" + std::string(folder));
    std::map<std::string, int> walked; // by program folder: folders read inside it
    int tableReads = 0;
    const HomePrograms programs(
        home, ::geteuid(), launches({{home + "/opt/Studio/bin/studio-cli"}}),
        [&](const std::string& path) -> std::optional<uint64_t> {
            for (const char* folder : {"opt/Big", "opt/Studio", "opt/share/tool", "Applications/Arcade"})
                if (path.starts_with(home + "/" + folder + "/")) ++walked[folder];
            return 1;
        },
        {},
        [&] {
            ++tableReads;
            return MountTable{};
        });
    struct Case {
        const char* program; ///< under the home
        const char* name;    ///< the entry's name
        const char* folder;  ///< named, under the home
    };
    // Refused for another program's path, a shared prefix, a collection's name: nothing read.
    const Case refused[] = {
        {"opt/Studio/studio", "Studio", "opt/Studio"},
        {"opt/share/tool/run", "Tool", "opt/share/tool"},
        {"Applications/Arcade/launcher/run", "Arcade", "Applications/Arcade"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(programs.of({home + "/" + c.program}, c.name),
                  (Program{home + "/" + c.folder, "", false, home + "/" + c.program}))
            << c.program;
    EXPECT_EQ(walked, (std::map<std::string, int>{}));
    EXPECT_EQ(tableReads, 0);
    for (int entry = 0; entry < 10; ++entry)
        EXPECT_EQ(programs.of({home + "/opt/Big/big"}, "Big"), (Program{home + "/opt/Big", ""}));
    EXPECT_EQ(walked, (std::map<std::string, int>{{"opt/Big", 3}})) << "data, data/a and data/b once each";
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", ""}));
    EXPECT_EQ(tableReads, 1);
}

TEST_F(HomeProgramsTest, EachFolderIsJudgedOnlyAgainstTheEntriesThatConcernIt) {
    // Entries started directly, through a wrapper script kept outside the folder and through
    // "sh -c"; a last entry names one folder's insides and refuses it.
    constexpr int programs = 30;
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < programs; ++i) {
        const std::string name = "app" + std::to_string(i);
        const std::string program = file("opt/" + name + "/" + name, "#!/bin/sh\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        if (i % 3 == 1) {
            const std::string wrapper =
                file(".local/bin/" + name, "#!/bin/sh\nexec " + program + " \"$@\"\n");
            std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
            commands.push_back({wrapper});
        } else if (i % 3 == 2) {
            commands.push_back({"sh", "-c", "cd " + home + "/opt/" + name + " && exec " + program});
        } else {
            commands.push_back({program});
        }
    }
    file("opt/app0/data.db");
    commands.push_back({"/usr/bin/sqlite3", home + "/opt/app0/data.db"});
    const HomePrograms judge(
        home, ::geteuid(), launches(commands), [](const std::string&) { return 1; }, {},
        [] { return MountTable{}; });
    for (int i = 0; i < programs; ++i) {
        const std::string name = "app" + std::to_string(i);
        const std::string folder = home + "/opt/" + name;
        EXPECT_EQ(judge.of({folder + "/" + name}, name),
                  (i == 0 ? Program{folder, "", false, folder + "/" + name} : Program{folder, ""}))
            << name;
    }
    // Judging each folder against every entry would look at programs squared launches.
    EXPECT_LE(judge.launchesJudged(), 3u * programs);
}

/// Real mounts in a private mount namespace; skipped where the machine allows none.
class HomeProgramMounts : public HomeProgramsTest {
protected:
    void SetUp() override {
        if (::unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "mounts are shared: " << std::strerror(errno);
    }
    void TearDown() override {
        for (auto it = mounted.rbegin(); it != mounted.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    }
    void mountOn(const char* source, const std::string& target, const char* type, unsigned long flags) {
        if (::mount(source, target.c_str(), type, flags, nullptr) != 0)
            GTEST_SKIP() << "cannot mount: " << std::strerror(errno);
        mounted.push_back(target);
    }

    std::vector<std::string> mounted;
};

/// A disk or a bind mount at a folder, or anywhere inside it (the kernel writes "my documents"
/// as "my\040documents" in its table), goes with the folder: never taken.
TEST_F(HomeProgramMounts, AFolderAtOrHoldingADiskOrABindMountIsNotTaken) {
    file("opt/Tool/tool");
    file("opt/Photos/photos");
    file("opt/Notes/notes");
    file("Documents/docs");
    file("Documents/letter.odt");
    const std::string disk = dir.makeDir("home/opt/Disk");
    const std::string docs = dir.makeDir("home/opt/docs");
    const std::string library = dir.makeDir("home/opt/Photos/share/library");
    const std::string spaced = dir.makeDir("home/opt/Notes/my documents");
    for (const std::string& tmpfs : {disk, library}) {
        mountOn("none", tmpfs, "tmpfs", 0);
        if (IsSkipped()) return;
    }
    for (const std::string& bound : {docs, spaced}) {
        mountOn((home + "/Documents").c_str(), bound, nullptr, MS_BIND);
        if (IsSkipped()) return;
    }
    file("opt/Disk/disk");
    file("opt/Disk/Photos/summer.jpg");
    file("opt/Photos/share/library/summer.jpg");

    const HomePrograms programs(home, ::geteuid(), {});
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", ""}));
    EXPECT_EQ(programs.of({home + "/opt/Disk/disk"}, "Disk"), (Program{disk, "", false, disk + "/disk"}));
    EXPECT_EQ(programs.of({docs + "/docs"}, "Docs"), (Program{docs, "", false, docs + "/docs"}));
    EXPECT_EQ(programs.of({home + "/opt/Photos/photos"}, "Photos"),
              (Program{home + "/opt/Photos", "", false, home + "/opt/Photos/photos"}));
    EXPECT_EQ(programs.of({home + "/opt/Notes/notes"}, "Notes"),
              (Program{home + "/opt/Notes", "", false, home + "/opt/Notes/notes"}));
}

/// A program elsewhere in the home is named where it lies and never taken; it is sized as its
/// folder only when nothing but that place keeps the folder from being its own.
TEST_F(HomeProgramsTest, AProgramElsewhereInTheHomeIsNamedAndSized) {
    file("idea-IC-233.1/bin/idea.sh");
    file("idea-IC-233.1/lib/app.jar", std::string(70'000, 'j'));
    file("src/tool/.git/HEAD");
    file("src/tool/build/tool");
    file("Games/launcher/run");
    file("Projects/app/.venv/pyvenv.cfg");
    file("Projects/app/.venv/bin/app");
    file("opt/shared-tools/bin/alpha");
    link(home + "/opt/shared-tools/bin/alpha", ".local/bin/alpha");
    file("scratch/helper");
    const HomePrograms programs(home, ::geteuid(), {});
    struct Case {
        const char* program; ///< under the home
        const char* name;    ///< the entry's name
        const char* folder;  ///< named, under the home
        const char* size;    ///< what it is measured on, under the home
    };
    const Case cases[] = {
        {"idea-IC-233.1/bin/idea.sh", "IntelliJ IDEA Community Edition", "idea-IC-233.1", "idea-IC-233.1"},
        {"src/tool/build/tool", "Tool", "src/tool", "src/tool/build/tool"},
        {"Games/launcher/run", "Games", "Games", "Games/launcher/run"},
        {"Projects/app/.venv/bin/app", "App", "Projects/app", "Projects/app/.venv/bin/app"},
        {".local/bin/alpha", "Alpha", ".local/bin", "opt/shared-tools/bin/alpha"},
        {"scratch/helper", "Helper", "scratch", "scratch/helper"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programs.of({home + "/" + c.program}, c.name),
                  (Program{home + "/" + c.folder, "", false, home + "/" + c.size}))
            << c.program;
}

/// A program's real file is followed with the caller's place sources: through a disk that the
/// mount table given lists and that does not answer, it has no size, found without waiting.
TEST_F(HomeProgramsTest, AProgramsFileIsFollowedWithTheCallersPlaceSources) {
    file("opt/bin/tool");
    file("opt/shared/bin/alpha");
    link(home + "/opt/shared/bin/alpha", ".local/bin/alpha");
    dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + home +
                                             "/opt/shared rw - nfs4 server:/shared rw\n");
    const platform::PlaceResolver::Sources places{
        .procRoot = dir / "proc",
        .space = [&](const std::string& mount) -> std::optional<FileSystemSpace> {
            if (mount == home + "/opt/shared") return std::nullopt;
            return FileSystemSpace{1, 1, false};
        },
        .timeout = std::chrono::seconds(60),
    };
    const HomePrograms programs(home, ::geteuid(), {}, {}, places);
    EXPECT_EQ(programs.of({home + "/.local/bin/alpha"}, "Alpha"),
              (Program{home + "/.local/bin", "", false, ""}));
    EXPECT_EQ(programs.of({home + "/opt/bin/tool"}, "Tool"),
              (Program{home + "/opt/bin", "", false, home + "/opt/bin/tool"}));
}

/// A file the program's own entry starts in its folder (an action's updater) leaves the folder the
/// program's only when the entries' reading read it as a script, with or without "#!", and as it
/// read it, never read again; a binary there, or a file an interpreter runs, is a second program.
TEST_F(HomeProgramsTest, AHelperIsAScriptTheEntriesReadingRead) {
    const std::string binary("\x7f"
                             "ELF\x02\x01\x01\x00",
                             8);
    struct Case {
        const char* name;
        std::string helper; ///< the updater when the entry is read
        const char* runner; ///< before the updater in the action's command
        std::string later;  ///< what replaces it before the folder is judged; empty: nothing
        bool own;
    };
    const Case cases[] = {
        {"hashbang", "#!/bin/sh\necho updated\n", "", "", true},
        {"plain", "echo updated\n", "", "", true},
        {"binary", binary, "", "", false},
        {"swapped", binary, "", "#!/bin/sh\necho updated\n", false},
        {"interpreted", "#!/usr/bin/python3\nprint('updated')\n", "python3 ", "", false},
    };
    for (const Case& c : cases) {
        const std::string folder = "opt/" + std::string(c.name);
        const std::string program = file(folder + "/" + c.name, binary);
        const std::string helper = file(folder + "/updater", c.helper);
        for (const std::string& path : {program, helper}) ::chmod(path.c_str(), 0755);
        EntryLaunches reader({home, {}});
        DesktopEntry entry;
        entry.exec = program;
        entry.actionExecs = {c.runner + helper};
        const std::vector<EntryLaunches::Launch> started{reader.of(entry)};
        if (!c.later.empty()) file(folder + "/updater", c.later);
        const HomePrograms programs(home, ::geteuid(), started, {}, {}, {}, &reader);
        const std::optional<Program> found = programs.of({program}, c.name);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->path, home + "/" + folder) << c.name;
        EXPECT_EQ(found->own, c.own) << c.name;
    }
}

} // namespace
} // namespace pelx
