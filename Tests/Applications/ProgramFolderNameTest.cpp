#include <gtest/gtest.h>

#include "Applications/ProgramFolderName.h"

namespace pelx {
namespace {

TEST(ProgramFolderName, ReleaseMarksAreCutFromTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"idea-IC-233.1", "idea"},
        {"Zotero_linux-x86_64", "Zotero"},
        {"VSCode-linux-x64", "VSCode"},
        {"jetbrains-toolbox-2.1.3.18901", "jetbrains-toolbox"},
        {"tool v2.0 Linux 64bit", "tool"},
        {"app.i686.v3", "app"},
        {"Player_aarch64", "Player"},
        {"Game-X11-amd64-1.0", "Game"},
        // An edition only right before a version; a version needs its separator.
        {"tool-CE", "tool-CE"},
        {"tool-EDGE-1", "tool-EDGE"},
        {"tool2", "tool2"},
        {"linux", "linux"},
        {"2.0", "2.0"},
        {"-1.0", "-1.0"},
        {"", ""},
    };
    for (const auto& [folder, stem] : cases) EXPECT_EQ(ProgramFolderName::stem(folder), stem) << folder;
}

TEST(ProgramFolderName, TheStemIsTheProgramOrItsName) {
    struct Case {
        const char* folder;
        const char* program;
        const char* entryName;
        bool names;
    };
    const Case cases[] = {
        {"Discord", "/h/opt/Discord/Discord", "", true},
        {"idea-IC-233.1", "/h/opt/idea-IC-233.1/bin/idea.sh", "", true},
        {"Notes", "/h/opt/Notes/notes.AppImage", "", true},
        {"VSCode-linux-x64", "/h/opt/VSCode-linux-x64/code", "Visual Studio Code", true},
        {"Telegram", "/h/opt/Telegram/Updater", "Telegram", true},
        {"tor-browser", "/h/opt/tor-browser/start", "Tor Browser", true},
        {"Games", "/h/opt/Games/foo/foo", "Foo", false},
        {"shared-tools", "/h/opt/shared-tools/bin/alpha", "Alpha", false},
        {"1.0", "/h/opt/1.0/x", "", false},
        {"-", "/h/opt/-/-", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramFolderName::names(c.folder, c.program, c.entryName), c.names) << c.folder;
}

} // namespace
} // namespace pelx
