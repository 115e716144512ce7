#include "Platform/Process/UserFolders.h"

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::parseUserDirs;
using platform::userFolders;

TEST(UserFoldersTest, UserDirsLinesGiveTheirFoldersAndOddLinesNothing) {
    const std::string text = "# comment XDG_MUSIC_DIR=\"$HOME/Not\"\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                             "  XDG_VIDEOS_DIR=\"$HOME/Vid\\\"eos/\"  \r\n"
                             "XDG_PUBLIC_DIR=\"/srv/public\"\n"
                             "XDG_TEMPLATES_DIR=\"$HOME\"\n"
                             "XDG_MUSIC_DIR=\"relative/Music\"\n"
                             "XDG_PICTURES_DIR=$HOME/Unquoted\n"
                             "XDG_DOWNLOAD_DIR=\"$HOMEWARD/x\"\n"
                             "OTHER_DIR=\"$HOME/Other\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Doc\"uments\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"";
    EXPECT_EQ(
        parseUserDirs(text, "/home/me/"),
        (std::vector<std::string>{"/home/me/Bureau", "/home/me/Vid\"eos", "/srv/public", "/home/me/Docs"}));
    EXPECT_EQ(parseUserDirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/"), std::vector<std::string>{"/Desktop"});
}

TEST(UserFoldersTest, WithoutAUserDirsFileTheUsualNamesAreTheFolders) {
    test::TempDir dir;
    test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", dir.makeDir("config"));
    const std::string home = std::getenv("HOME");
    const std::vector<std::string> usual = userFolders(home);
    ASSERT_EQ(usual.size(), 8u);
    EXPECT_EQ(usual.front(), home + "/Desktop");
    EXPECT_EQ(usual.back(), home + "/Videos");
    // A file that names nothing usable is as good as none.
    dir.writeFile("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME\"\n");
    EXPECT_EQ(userFolders(home), usual);
    dir.writeFile("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Skrivebord\"\n");
    EXPECT_EQ(userFolders(home), std::vector<std::string>{home + "/Skrivebord"});
    // Another home's folders are read from that home's own settings folder.
    EXPECT_EQ(userFolders(dir / "other").front(), dir / "other/Desktop");
}

} // namespace
} // namespace pelx
