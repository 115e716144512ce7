/*
 * Checks how a program's folder name is reduced to a stem and how that stem is compared with the
 * program's file name and the entry's name. Both tests run tables of plain strings through static
 * functions, so no folder has to exist and a new case is just one more row.
 */
#include <gtest/gtest.h>

#include "Applications/ProgramFolderName.h"

namespace pelx {
namespace {

TEST(ProgramFolderName, ReleaseMarksAreCutFromTheEnd) {
    // Marks go one after another: `Game-X11-amd64-1.0` loses `1.0`, `amd64` and `X11`. A name that
    // would be left empty, such as `-1.0`, stays whole.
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
        ProgramFolderName::Match match;
    };
    using enum ProgramFolderName::Match;
    // The program is preferred when both match, as in the second row. A release is cut from the
    // file name `alpha-2.1.jar`, but the bare `alpha-2.1` does not match.
    const Case cases[] = {
        {"Discord", "/h/opt/Discord/Discord", "", program},
        {"Discord", "/h/opt/Discord/Discord", "Discord", program},
        {"idea-IC-233.1", "/h/opt/idea-IC-233.1/bin/idea.sh", "", program},
        {"Notes", "/h/opt/Notes/notes.AppImage", "", program},
        {"alpha-2.1", "/h/opt/alpha-2.1/lib/alpha.jar", "", program},
        {"alpha", "/h/opt/alpha/lib/alpha-2.1.jar", "", program},
        {"alpha", "/h/opt/alpha/bin/alpha-2.1", "", none},
        {"VSCode-linux-x64", "/h/opt/VSCode-linux-x64/code", "Visual Studio Code", entryName},
        {"Telegram", "/h/opt/Telegram/Updater", "Telegram", entryName},
        {"tor-browser", "/h/opt/tor-browser/start", "Tor Browser", entryName},
        {"Games", "/h/opt/Games/foo/foo", "Foo", none},
        {"shared-tools", "/h/opt/shared-tools/bin/alpha", "Alpha", none},
        {"1.0", "/h/opt/1.0/x", "", none},
        {"-", "/h/opt/-/-", "", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramFolderName::match(c.folder, c.program, c.entryName), c.match) << c.folder;
}

} // namespace
} // namespace pelx
