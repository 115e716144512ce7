#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "Applications/HomePrograms.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Program = HomePrograms::Program;

} // namespace

void PrintTo(const HomePrograms::Program& program, std::ostream* out) {
    *out << "{" << program.path << ", " << program.manager << (program.own ? ", own}" : ", not own}");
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
        // Not one program's folder: only named.
        {{home + "/opt/script.sh"}, Program{home + "/opt", "", false}},
        {{home + "/opt/bin/shared-tool"}, Program{home + "/opt/bin", "", false}},
        {{home + "/opt/share/tool/run"}, Program{home + "/opt/share/tool", "", false}},
        {{home + "/opt/Documents/run"}, Program{home + "/opt/Documents", "", false}},
        {{home + "/opt/Linked/Linked"}, Program{home + "/opt/Linked", "", false}},
        {{home + "/opt/Given/Given"}, Program{home + "/opt/Given", "", false}},
        // Not in a program folder, or not there.
        {{home + "/.local/bin/tool"}, std::nullopt},
        {{home + "/.local/share/JetBrains/Toolbox/bin/jetbrains-toolbox"}, std::nullopt},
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
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", "", false}));
    EXPECT_EQ(programs.of({home + "/.local/opt/Tool/tool"}, "Tool"),
              (Program{home + "/.local/opt/Tool", "", false}));
}

/// Only a folder named after the program, nearest to it, holding no other program's path, is
/// taken; every other one is only named.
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
    };
    for (const Case& c : cases) file(c.program);
    file("opt/shared-tools/bin/beta");
    file("opt/shared-tools/beta-projects/work.db");
    file("Applications/Games/baz/baz");
    file("opt/Office/tools/convert");
    file("opt/Player/player-helper");
    link(home + "/opt/Player/player-helper", ".local/bin/player-helper");
    file("opt/Reader/reader.conf");
    file("opt/Kit/kit-helper");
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
        {"env", "B=2", home + "/opt/Reader/reader", "--config", home + "/opt/Reader/reader.conf"},
        {home + "/Applications/Games/foo/foo"},
        {"/usr/bin/firefox", "%u"},
    };
    const HomePrograms programs(home, ::geteuid(), launches(started));
    for (const Case& c : cases)
        EXPECT_EQ(programs.of({home + "/" + c.program}, c.name), (Program{home + "/" + c.folder, "", c.own}))
            << c.program;
}

/// The mount rule on a reported mount id, wherever a mount can be made or not.
TEST_F(HomeProgramsTest, AFolderOnAMountOfItsOwnIsNotTaken) {
    file("opt/Tool/tool");
    file("opt/Disk/disk");
    file("opt/Unread/unread");
    const std::map<std::string, uint64_t> mounts{{home + "/opt/Disk", 2}};
    const HomePrograms programs(home, ::geteuid(), {},
                                [&](const std::string& path) -> std::optional<uint64_t> {
                                    if (path == home + "/opt/Unread") return std::nullopt;
                                    const auto mount = mounts.find(path);
                                    return mount == mounts.end() ? 1 : mount->second;
                                });
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", ""}));
    EXPECT_EQ(programs.of({home + "/opt/Disk/disk"}, "Disk"), (Program{home + "/opt/Disk", "", false}));
    EXPECT_EQ(programs.of({home + "/opt/Unread/unread"}, "Unread"),
              (Program{home + "/opt/Unread", "", false}));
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

TEST_F(HomeProgramMounts, ADiskOrABindMountIsNotAProgramFolder) {
    file("opt/Tool/tool");
    const std::string disk = dir.makeDir("home/opt/Disk");
    mountOn("none", disk, "tmpfs", 0);
    if (IsSkipped()) return;
    file("opt/Disk/disk");
    file("opt/Disk/Photos/summer.jpg");
    file("Documents/docs");
    file("Documents/letter.odt");
    const std::string docs = dir.makeDir("home/opt/docs");
    mountOn((home + "/Documents").c_str(), docs, nullptr, MS_BIND);
    if (IsSkipped()) return;

    const HomePrograms programs(home, ::geteuid(), {});
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}, "Tool"), (Program{home + "/opt/Tool", ""}));
    EXPECT_EQ(programs.of({home + "/opt/Disk/disk"}, "Disk"), (Program{disk, "", false}));
    EXPECT_EQ(programs.of({docs + "/docs"}, "Docs"), (Program{docs, "", false}));
}

} // namespace
} // namespace pelx
