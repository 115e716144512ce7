#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Applications/HomePrograms.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Program = HomePrograms::Program;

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
    file("elsewhere/Real/app");
    link(home + "/elsewhere/Real", "opt/Linked");
    file("opt/Given/app");
    ASSERT_EQ(::chown((home + "/opt/Given").c_str(), test::unprivilegedUid(), test::unprivilegedGid()), 0);

    const HomePrograms programs(home, ::geteuid());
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
        // Not one program's folder.
        {{home + "/opt/script.sh"}, std::nullopt},
        {{home + "/opt/bin/shared-tool"}, std::nullopt},
        {{home + "/opt/share/tool/run"}, std::nullopt},
        {{home + "/opt/Documents/run"}, std::nullopt},
        {{home + "/.local/bin/tool"}, std::nullopt},
        {{home + "/.local/share/JetBrains/Toolbox/bin/jetbrains-toolbox"}, std::nullopt},
        {{home + "/opt/Missing/run"}, std::nullopt},
        {{home + "/opt/Linked/app"}, std::nullopt},
        {{home + "/opt/Given/app"}, std::nullopt},
        {{home + "/opt/../opt/Tool/bin/tool"}, std::nullopt},
        {{home + "/opt/Tool/../../elsewhere/Real/app"}, std::nullopt},
        {{"tool"}, std::nullopt},
        {{"/usr/bin/tool"}, std::nullopt},
        {{home + "/tool"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(programs.of(c.command), c.program) << c.command.back();
}

TEST_F(HomeProgramsTest, AProgramFolderReachedThroughALinkIsNotTaken) {
    file("disk/opt/Tool/tool");
    link(home + "/disk/opt", "opt");
    link(home + "/disk/opt", ".local/opt");
    const HomePrograms programs(home, ::geteuid());
    EXPECT_EQ(programs.of({home + "/opt/Tool/tool"}), std::nullopt);
    EXPECT_EQ(programs.of({home + "/.local/opt/Tool/tool"}), std::nullopt);
}

} // namespace
} // namespace pelx
