#include "Platform/Process/UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::UserFolders;
using platform::XdgFolders;

TEST(UserFoldersTest, UserDirsLinesGiveTheirFoldersAndOddLinesNothing) {
    const std::string text = "# comment XDG_MUSIC_DIR=\"$HOME/Not\"\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                             "  XDG_VIDEOS_DIR=\"$HOME/Vid\\\"eos/\"  \r\n"
                             "XDG_PUBLICSHARE_DIR=\"/srv/public\"\n"
                             "XDG_TEMPLATES_DIR=\"$HOME\"\n"
                             "XDG_MUSIC_DIR=\"relative/Music\"\n"
                             "XDG_PICTURES_DIR=$HOME/Unquoted\n"
                             "XDG_DOWNLOAD_DIR=\"$HOMEWARD/x\"\n"
                             "OTHER_DIR=\"$HOME/Other\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Doc\"uments\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"";
    EXPECT_EQ(
        UserFolders::named(text, "/home/me/"),
        (std::vector<std::string>{"/home/me/Bureau", "/home/me/Docs", "/srv/public", "/home/me/Vid\"eos"}));
    EXPECT_EQ(UserFolders::named("XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/"),
              std::vector<std::string>{"/Desktop"});
}

TEST(UserFoldersTest, EachFolderIsItsLineUnlessTheLineNamesNoFolderOfItsOwn) {
    const std::string home = "/home/me";
    const XdgFolders xdg{"/home/me/.local/share", "/home/me/.config", "/home/me/.cache",
                         "/home/me/.local/state"};
    struct Case {
        const char* what;
        std::string lines;
        std::optional<std::string> expectedDownloads;
    };
    const std::optional<std::string> usual = "/home/me/Downloads";
    const Case cases[] = {
        {"no line", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"", usual},
        {"localized", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"", "/home/me/Téléchargements"},
        {"absolute elsewhere", "XDG_DOWNLOAD_DIR=\"/srv/dl/\"", "/srv/dl"},
        {"the home: switched off", "XDG_DOWNLOAD_DIR=\"$HOME\"", std::nullopt},
        {"the home with a slash: switched off", "XDG_DOWNLOAD_DIR=\"/home/me/\"", std::nullopt},
        {"an ancestor of the home", "XDG_DOWNLOAD_DIR=\"/home\"", usual},
        {"the root", "XDG_DOWNLOAD_DIR=\"/\"", usual},
        {"relative", "XDG_DOWNLOAD_DIR=\"Downloads2\"", usual},
        {"the cache folder", "XDG_DOWNLOAD_DIR=\"$HOME/.cache\"", usual},
        {"inside the cache folder", "XDG_DOWNLOAD_DIR=\"$HOME/.cache/dl\"", usual},
        {"the settings folder", "XDG_DOWNLOAD_DIR=\"$HOME/.config\"", usual},
        {"a folder holding the data folder", "XDG_DOWNLOAD_DIR=\"$HOME/.local\"", usual},
        {"another line's folder", "XDG_DOWNLOAD_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff\"",
         usual},
        {"the last line of a name", "XDG_DOWNLOAD_DIR=\"$HOME/A\"\nXDG_DOWNLOAD_DIR=\"$HOME/B\"",
         "/home/me/B"},
        // A folder inside another user folder is the user's choice: both are kept as written.
        {"inside another user folder", "XDG_DOWNLOAD_DIR=\"$HOME/Documents/Downloads\"",
         "/home/me/Documents/Downloads"},
        {"inside another line's folder",
         "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/Bureau/dl\"", "/home/me/Bureau/dl"},
        {"holding another line's folder",
         "XDG_DOWNLOAD_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff/Docs\"", "/home/me/Stuff"},
        {"beside a line switched off", "XDG_DESKTOP_DIR=\"$HOME\"\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"",
         "/home/me/dl"},
        {"garbage", std::string("\0\xff\xfe=\"\"\nXDG_DOWNLOAD_DIR=\nXDG_DOWNLOAD_DIR\n\"\"\n", 45), usual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UserFolders folders = UserFolders::resolve(c.lines, home, xdg);
        EXPECT_EQ(folders.downloads, c.expectedDownloads);
        EXPECT_EQ(folders.music, "/home/me/Music");
    }
    EXPECT_EQ(UserFolders::resolve(std::nullopt, home + "/", xdg).all(), UserFolders::defaults(home));
    EXPECT_EQ(UserFolders::defaults(home).front(), "/home/me/Desktop");
    // A folder shared by two lines is neither of them.
    EXPECT_EQ(
        UserFolders::resolve("XDG_DOWNLOAD_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff\"", home, xdg)
            .documents,
        "/home/me/Documents");
    // Nested folders are both kept, the outer one too.
    const UserFolders nested = UserFolders::resolve(
        "XDG_DOWNLOAD_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff/Docs\"", home, xdg);
    EXPECT_EQ(nested.documents, "/home/me/Stuff/Docs");
}

// A line is checked where its links lead too: through a link to the home it names the home.
TEST(UserFoldersTest, LinesAreCheckedWhereTheirLinksLead) {
    test::TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path());
    const std::string home = dir.makeDir("home");
    dir.makeDir("home/.cache/x");
    dir.makeDir("home/Documents/x");
    dir.makeDir("elsewhere");
    const auto link = [&](const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink((root + "/" + target).c_str(), (root + "/" + name).c_str()), 0) << name;
    };
    link("home", "home/toHome");
    link("home/.cache/x", "home/toCache");
    link("home/Documents/x", "home/toDocuments");
    link("elsewhere", "home/toElsewhere");
    link("home/loop", "home/loop");
    test::ScopedEnvironment environment;
    environment.set("HOME", home);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        environment.set(name, std::nullopt);
    const struct {
        const char* line;
        std::optional<std::string> expected;
    } cases[] = {
        {"$HOME/toHome", std::nullopt},         {"$HOME/toHome/", std::nullopt},
        {"$HOME/toCache", home + "/Downloads"}, {"$HOME/toDocuments", home + "/toDocuments"},
        {"$HOME/loop", home + "/Downloads"},    {"$HOME/toElsewhere", home + "/toElsewhere"},
    };
    for (const auto& c : cases) {
        dir.writeFile("home/.config/user-dirs.dirs", std::string("XDG_DOWNLOAD_DIR=\"") + c.line + "\"\n");
        EXPECT_EQ(UserFolders::of(home).downloads, c.expected) << c.line;
    }
}

TEST(UserFoldersTest, TheFoldersAreReadFromTheHomesOwnSettingsFolder) {
    test::TempDir dir;
    const std::string home = dir.makeDir("home");
    test::ScopedEnvironment environment;
    environment.set("HOME", home);
    environment.set("XDG_CONFIG_HOME", dir.makeDir("config"));
    environment.set("XDG_CACHE_HOME", std::nullopt);
    EXPECT_EQ(UserFolders::of(home).all(), UserFolders::defaults(home));
    dir.writeFile("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                                           "XDG_DOCUMENTS_DIR=\"$HOME\"\n");
    const UserFolders mine = UserFolders::of(home);
    EXPECT_EQ(mine.downloads, home + "/Téléchargements");
    EXPECT_EQ(mine.documents, std::nullopt);
    EXPECT_EQ(mine.all().size(), 7u);
    // Another home's folders come from that home's own settings folder, never this process's.
    const std::string other = dir.makeDir("other");
    dir.writeFile("other/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
    EXPECT_EQ(UserFolders::of(other).downloads, other + "/Descargas");
    EXPECT_EQ(UserFolders::of(other).documents, other + "/Documents");
}

} // namespace
} // namespace pelx
