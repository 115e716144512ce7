/*
 * Checks how UserFolders turns the text of user-dirs.dirs, a home and the XDG base folders into
 * the user's folders. The first tests read single lines through named(); the next ones call
 * resolve(), mostly with a made-up function that says where a path leads, whether it exists and
 * who owns it. The last ones go through of(), with real links, files and environment variables in
 * a temporary directory. Three results are kept apart throughout: the path as written, the place
 * it leads to, and the clash that switches the downloads folder off.
 */
#include "Platform/Process/UserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <unistd.h>

#include "Platform/Files/PathComponents.h"

#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx::platform {
// Failures show a clash as its fields.
void PrintTo(const UserFolders::DownloadsClash& clash, std::ostream* out) {
    *out << "{kind " << static_cast<int>(clash.kind) << ", " << clash.downloads << ", " << clash.other << ", "
         << clash.otherName << (clash.throughLink ? ", through a link}" : "}");
}
} // namespace pelx::platform

namespace pelx {
namespace {

using platform::ConfiguredFolder;
using platform::PlaceResolver;
using platform::UserFolders;
using platform::XdgFolders;

/// A line is read as xdg-user-dirs, GLib, Qt and the shell that sources the file read it alike:
/// quoted or not, "$HOME" then a path or an absolute path, nothing else expanded. A value they
/// would read differently names nothing.
TEST(UserFoldersTest, UserDirsLinesGiveTheirFoldersAndOddLinesNothing) {
    // In the fifth row the outer spaces and the carriage return are dropped, the escaped quote
    // becomes a plain one and the last slash goes, leaving /home/me/Vid"eos. $USER stays as plain
    // text inside quotes but makes an unquoted value void, since a shell would expand it there;
    // the same goes for an unquoted space, backslash, semicolon or a tilde after a colon.
    const struct {
        const char* line;
        // No value means that named() must return an empty list for the line.
        std::optional<std::string> expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", "/home/me/Bureau"},
        {"XDG_DESKTOP_DIR=$HOME/Bureau", "/home/me/Bureau"},
        {"XDG_DESKTOP_DIR=/srv/desk/", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"/srv/public\"", "/srv/public"},
        {"  XDG_DESKTOP_DIR=\"$HOME/Vid\\\"eos/\"  \r", "/home/me/Vid\"eos"},
        {"XDG_DESKTOP_DIR=\"$HOME/My Desk\"", "/home/me/My Desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\\$USER\"", "/home/me/$USER"},
        {"XDG_DESKTOP_DIR=\"$HOME/$USER\"", "/home/me/$USER"},
        {"XDG_DESKTOP_DIR=$HOME/a*b#c", "/home/me/a*b#c"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", std::nullopt}, // the home itself
        {"XDG_DESKTOP_DIR=$HOME", std::nullopt},
        {"# XDG_DESKTOP_DIR=\"$HOME/Not\"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"relative/Desk\"", std::nullopt},
        {"XDG_DESKTOP_DIR=relative/Desk", std::nullopt},
        {"XDG_DESKTOP_DIR=~/Desk", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOMEWARD/x\"", std::nullopt},
        {"XDG_DESKTOP_DIR=${HOME}/Desk", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Doc\"uments\"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Desk", std::nullopt},
        {"XDG_DESKTOP_DIR='$HOME/Desk'", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/My Desk", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/$USER", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/My\\ Desk", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/x;rm", std::nullopt},
        {"XDG_DESKTOP_DIR=$(echo /srv)", std::nullopt},
        {"XDG_DESKTOP_DIR=/srv/a:~/b", std::nullopt},
        {"XDG_DESKTOP_DIR = \"$HOME/Desk\"", std::nullopt},
        {"OTHER_DIR=\"$HOME/Other\"", std::nullopt},
        {"XDG__DIR=\"$HOME/Other\"", std::nullopt},
    };
    // The home is passed with a slash at its end, while the expected paths have a single slash
    // after it, so joining must not double it.
    for (const auto& c : cases)
        EXPECT_EQ(UserFolders::named(c.line, "/home/me/"),
                  c.expected ? std::vector{*c.expected} : std::vector<std::string>{})
            << c.line;
    // The last line of a name wins; each name keeps its own line.
    EXPECT_EQ(UserFolders::named("XDG_DOCUMENTS_DIR=$HOME/Doc\nXDG_MUSIC_DIR=/srv/music\n"
                                 "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"",
                                 "/home/me"),
              (std::vector<std::string>{"/home/me/Docs", "/srv/music"}));
    // With the root as home, a plain join would give //Desktop.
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
        // Optional, because resolve() can leave the downloads without any folder. In this table
        // each case has one, either its own line's or the usual one.
        std::optional<std::string> expectedDownloads;
    };
    const std::optional<std::string> usual = "/home/me/Downloads";
    // A line that names no usable folder counts as absent, so the usual name stands in. The last
    // case starts with a null byte, so its length of 45 is given; without it the string would end
    // before its first character.
    const Case cases[] = {
        {"no line", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"", usual},
        {"localized", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"", "/home/me/Téléchargements"},
        {"absolute elsewhere", "XDG_DOWNLOAD_DIR=\"/srv/dl/\"", "/srv/dl"},
        {"relative", "XDG_DOWNLOAD_DIR=\"Downloads2\"", usual},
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
        // No case here goes through a link, so the folder as written and the place it leads to are
        // the same.
        EXPECT_EQ(folders.downloadsTarget, c.expectedDownloads);
        EXPECT_EQ(folders.downloadsClash, std::nullopt);
        // Music has no line in any case, so a line for another folder must not change it.
        EXPECT_EQ(folders.music, "/home/me/Music");
    }
    // No file at all gives the same folders as defaults(), and the slash at the end of the home
    // makes no difference to the paths.
    EXPECT_EQ(UserFolders::resolve(std::nullopt, home + "/", xdg).all(), UserFolders::defaults(home));
    EXPECT_EQ(UserFolders::defaults(home).front(), "/home/me/Desktop");
    // A folder shared by two lines other than the downloads is neither of them; so is a line
    // naming another folder's usual place.
    const UserFolders shared = UserFolders::resolve(
        "XDG_MUSIC_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff\"\nXDG_VIDEOS_DIR=\"$HOME/Pictures\"",
        home, xdg);
    // Documents and music both name Stuff, so neither gets it and both return to their usual
    // names. Videos names the usual Pictures folder and gives way too, while pictures keeps its
    // place.
    EXPECT_EQ(shared.documents, "/home/me/Documents");
    EXPECT_EQ(shared.music, "/home/me/Music");
    EXPECT_EQ(shared.videos, "/home/me/Videos");
    EXPECT_EQ(shared.pictures, "/home/me/Pictures");
    // Nested folders are both kept, the outer one too.
    const UserFolders nested = UserFolders::resolve(
        "XDG_DOWNLOAD_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff/Docs\"", home, xdg);
    EXPECT_EQ(nested.documents, "/home/me/Stuff/Docs");
}

/// Places as a fake machine gives them: every path an existing folder of the user's own, except
/// where `links` lead elsewhere and `foreign` folders belong to another user.
ConfiguredFolder::PlaceOf fakePlaces(std::map<std::string, std::string> links,
                                     std::set<std::string> foreign) {
    // The map and the set are moved into the returned function, because it is called after the
    // parameters of fakePlaces are gone.
    return [links = std::move(links), foreign = std::move(foreign)](const std::string& path) {
        const std::string written = standardizedPath(path);
        // Only a complete path is looked up. A path below a link is not redirected, so a case that
        // needs one must list it itself.
        const auto link = links.find(written);
        const std::string place = link == links.end() ? written : link->second;
        // The flags after the place say that it exists and that it is a folder. Ownership is
        // decided by the place a link leads to, not by the link: with Downloads linked to
        // /var/lib/dl it is the latter that must be in the foreign set. Any user ID other than the
        // current one will do for another owner.
        return std::optional(
            PlaceResolver::Place{place, true, true, foreign.contains(place) ? ::geteuid() + 1 : ::geteuid()});
    };
}

// The downloads folder, whose entries are offered for removal, never takes the place of the home,
// a base folder, a system folder or another user folder, whether a line or a usual name names
// it: it is off, and says why.
TEST(UserFoldersTest, TheDownloadsFolderNeverTakesAnotherFoldersPlace) {
    const std::string home = "/home/me";
    const XdgFolders xdg{"/home/me/.local/share", "/home/me/.config", "/home/me/.cache",
                         "/home/me/.local/state"};
    using Kind = UserFolders::DownloadsClash::Kind;
    // Documents and music have their usual paths as defaults, so a case gives them only when its
    // lines move them.
    struct Case {
        const char* what;
        std::string lines;
        std::map<std::string, std::string> links;
        // The fields are the kind of clash, the downloads path as written, the folder it collides
        // with, the name of that folder if it is a user folder, and whether a link led there.
        // Fields left out stay empty or false.
        UserFolders::DownloadsClash expected;
        std::optional<std::string> documents = "/home/me/Documents";
        std::optional<std::string> music = "/home/me/Music";
    };
    const std::string dl = "/home/me/Downloads";
    // A line beats a usual name: when the music line names Downloads, music keeps that folder and
    // the downloads are switched off. The home case also differs from a relative path: it does not
    // return to the usual folder but reports a clash with the home.
    const Case cases[] = {
        {"the only line names the usual documents folder",
         "XDG_DOWNLOAD_DIR=\"$HOME/Documents\"",
         {},
         {Kind::userFolder, "/home/me/Documents", "/home/me/Documents", "Documents", false}},
        {"another line names the usual downloads folder",
         "XDG_MUSIC_DIR=\"$HOME/Downloads\"",
         {},
         {Kind::userFolder, dl, dl, "Music", false},
         "/home/me/Documents",
         dl},
        {"two lines name one folder",
         "XDG_DOWNLOAD_DIR=\"$HOME/Stuff\"\nXDG_DOCUMENTS_DIR=\"$HOME/Stuff\"",
         {},
         {Kind::userFolder, "/home/me/Stuff", "/home/me/Stuff", "Documents", false},
         "/home/me/Stuff"},
        {"the usual folder is a link to the documents",
         "",
         {{dl, "/home/me/Documents"}},
         {Kind::userFolder, dl, "/home/me/Documents", "Documents", true}},
        {"the home, as xdg-user-dirs-update writes it",
         "XDG_DOWNLOAD_DIR=\"$HOME/\"",
         {},
         {Kind::home, home, home}},
        {"a link to the home",
         "XDG_DOWNLOAD_DIR=\"/data/dl\"",
         {{"/data/dl", home}},
         {Kind::home, "/data/dl", home, {}, true}},
        {"an ancestor of the home", "XDG_DOWNLOAD_DIR=\"/home\"", {}, {Kind::holdsHome, "/home", home}},
        {"the root", "XDG_DOWNLOAD_DIR=\"/\"", {}, {Kind::holdsHome, "/", home}},
        {"the settings folder",
         "XDG_DOWNLOAD_DIR=\"$HOME/.config\"",
         {},
         {Kind::base, "/home/me/.config", "/home/me/.config"}},
        {"a folder holding the data folder",
         "XDG_DOWNLOAD_DIR=\"$HOME/.local\"",
         {},
         {Kind::base, "/home/me/.local", "/home/me/.local/share"}},
        {"inside the cache folder",
         "XDG_DOWNLOAD_DIR=\"$HOME/.cache/dl\"",
         {},
         {Kind::inCache, "/home/me/.cache/dl", "/home/me/.cache"}},
        {"a system folder",
         "XDG_DOWNLOAD_DIR=\"/usr/share\"",
         {},
         {Kind::system, "/usr/share", "/usr/share"}},
        {"a link to a system folder", "", {{dl, "/var/lib/dl"}}, {Kind::system, dl, "/var/lib/dl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The foreign set gives the root, /home and the system folders another owner, as on a real
        // machine. The places not listed there belong to the current user.
        const UserFolders folders = UserFolders::resolve(
            c.lines, home, xdg, fakePlaces(c.links, {"/", "/home", "/usr/share", "/var/lib/dl"}));
        // There is no fallback to the usual name after a clash. Both the path and its target must
        // be empty, so code that looks at only one of them still finds no folder.
        EXPECT_EQ(folders.downloads, std::nullopt);
        EXPECT_EQ(folders.downloadsTarget, std::nullopt);
        // Comparing the whole clash also checks the written path against the real one: for the
        // link to the home, downloads is /data/dl while the other folder is /home/me.
        EXPECT_EQ(folders.downloadsClash, c.expected);
        EXPECT_EQ(folders.documents, c.documents);
        EXPECT_EQ(folders.music, c.music);
    }
}

// The desktop shows the launchers of the folder the Desktop's line names, whatever else it is;
// the Desktop as a user folder follows the rules of every folder. A line naming no folder is the
// home, as xdg-user-dirs rewrites it at the next login; one on a disk that does not answer keeps
// its place, never the usual folder's.
TEST(UserFoldersTest, TheDesktopsLaunchersAreWhereverItsLineLeads) {
    const std::string home = "/home/me";
    const XdgFolders xdg{"/home/me/.local/share", "/home/me/.config", "/home/me/.cache",
                         "/home/me/.local/state"};
    // The fallback for the Desktop as a user folder. The launchers can come from a different place
    // in the same case, so each row states both.
    const std::optional<std::string> usual = "/home/me/Desktop";
    const struct {
        const char* what;
        std::string lines;
        // This may be empty, as when the line names the home, but the launchers have a folder in
        // every row.
        std::optional<std::string> desktop;
        std::string launchers;
    } cases[] = {
        {"no line", "", usual, "/home/me/Desktop"},
        {"a folder of its own", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"", "/home/me/Bureau", "/home/me/Bureau"},
        {"unquoted", "XDG_DESKTOP_DIR=$HOME/Bureau", "/home/me/Bureau", "/home/me/Bureau"},
        {"the home", "XDG_DESKTOP_DIR=\"$HOME/\"", std::nullopt, home},
        {"the usual documents folder", "XDG_DESKTOP_DIR=\"$HOME/Documents\"", usual, "/home/me/Documents"},
        {"the documents' line", "XDG_DESKTOP_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=$HOME/Docs", usual,
         "/home/me/Docs"},
        {"a link to the music folder", "XDG_DESKTOP_DIR=\"/data/desk\"", usual, "/data/desk"},
        {"the downloads folder", "XDG_DESKTOP_DIR=\"$HOME/Downloads\"", "/home/me/Downloads",
         "/home/me/Downloads"},
        {"the settings folder", "XDG_DESKTOP_DIR=\"$HOME/.config\"", usual, "/home/me/.config"},
        {"above the home", "XDG_DESKTOP_DIR=\"/home\"", usual, "/home/me/Desktop"},
        {"the root", "XDG_DESKTOP_DIR=/", usual, "/home/me/Desktop"},
        {"relative", "XDG_DESKTOP_DIR=\"Desk\"", usual, "/home/me/Desktop"},
        {"a missing folder", "XDG_DESKTOP_DIR=\"$HOME/Gone\"", "/home/me/Gone", home},
        {"a file", "XDG_DESKTOP_DIR=\"$HOME/notes.txt\"", "/home/me/notes.txt", home},
        {"a disk that does not answer", "XDG_DESKTOP_DIR=\"/net/desk\"", usual, "/net/desk"},
    };
    const ConfiguredFolder::PlaceOf links = fakePlaces({{"/data/desk", "/home/me/Music"}}, {});
    // An empty answer stands for a disk that does not respond, which is not the same as a missing
    // folder: Gone is answered with both flags false, and notes.txt exists but is no folder. Other
    // paths go on to the fake places, held by reference, so links must outlive this function.
    const auto places = [&](const std::string& path) -> std::optional<PlaceResolver::Place> {
        if (path == "/net/desk") return std::nullopt;
        if (path == "/home/me/Gone") return PlaceResolver::Place{path, false, false, ::geteuid()};
        if (path == "/home/me/notes.txt") return PlaceResolver::Place{path, true, false, ::geteuid()};
        return links(path);
    };
    // For /data/desk, which leads to the music folder, the Desktop returns to its usual name, yet
    // the launchers are still read from /data/desk. For Gone it is the reverse: the Desktop keeps
    // the written path and the launchers come from the home.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UserFolders folders = UserFolders::resolve(c.lines, home, xdg, places);
        EXPECT_EQ(folders.desktop, c.desktop);
        EXPECT_EQ(folders.desktopLaunchers, c.launchers);
        // The Desktop's line must not push another folder away, even when it leads straight to
        // Music.
        EXPECT_EQ(folders.music, "/home/me/Music");
    }
}

// A user folder that is a link to another disk is read where it leads and protected there too.
TEST(UserFoldersTest, ALinkedFolderIsReadWhereItLeads) {
    const XdgFolders xdg{"/home/me/.local/share", "/home/me/.config", "/home/me/.cache",
                         "/home/me/.local/state"};
    // There are no lines, so both folders have their usual names and only the links move them to
    // the other disk.
    const UserFolders folders =
        UserFolders::resolve(std::nullopt, "/home/me", xdg,
                             fakePlaces({{"/home/me/Downloads", "/mnt/data/Downloads"},
                                         {"/home/me/Pictures", "/mnt/data/Pictures"}},
                                        {}));
    // The path shown to the user stays the one in the home; only the target follows the link. A
    // link out of the home is no clash by itself.
    EXPECT_EQ(folders.downloads, "/home/me/Downloads");
    EXPECT_EQ(folders.downloadsTarget, "/mnt/data/Downloads");
    EXPECT_EQ(folders.downloadsClash, std::nullopt);
    EXPECT_EQ(folders.pictures, "/home/me/Pictures");
    // The list holds real places: the two linked folders are expected under /mnt/data, and
    // Documents, which is no link, under its own path.
    EXPECT_EQ(folders.places.size(), 8u);
    for (const char* place : {"/mnt/data/Downloads", "/mnt/data/Pictures", "/home/me/Documents"})
        EXPECT_NE(std::ranges::find(folders.places, place), folders.places.end()) << place;
}

// A line is checked where its links lead too: through a link to the home it names the home.
TEST(UserFoldersTest, LinesAreCheckedWhereTheirLinksLead) {
    test::TempDir dir;
    // The temporary directory may itself lie behind a link. The canonical root keeps such a link
    // out of the targets written below.
    const std::string root = std::filesystem::canonical(dir.path());
    const std::string home = dir.makeDir("home");
    dir.makeDir("home/.cache/x");
    dir.makeDir("home/Documents/x");
    dir.makeDir("elsewhere");
    // Both names are taken relative to the root. A failed ASSERT leaves only this function and not
    // the test, but it still marks the test as failed.
    const auto link = [&](const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink((root + "/" + target).c_str(), (root + "/" + name).c_str()), 0) << name;
    };
    link("home", "home/toHome");
    link("home/.cache/x", "home/toCache");
    link("home/Documents/x", "home/toDocuments");
    // The control among the links: it leads to an ordinary folder outside the home, so it must be
    // accepted.
    link("elsewhere", "home/toElsewhere");
    // This link points at itself and can never be resolved.
    link("home/loop", "home/loop");
    test::ScopedEnvironment environment;
    environment.set("HOME", home);
    // With these unset, the base folders follow from the home, so the cache is home/.cache, where
    // toCache leads, and the settings file is read from home/.config.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        environment.set(name, std::nullopt);
    // Links to the home or into its cache switch the downloads off. A folder inside Documents is
    // allowed, as it is without a link, and keeps its written path. The loop leads nowhere, so the
    // usual Downloads folder is used instead.
    const struct {
        const char* line;
        std::optional<std::string> expected;
    } cases[] = {
        {"$HOME/toHome", std::nullopt},      {"$HOME/toHome/", std::nullopt},
        {"$HOME/toCache", std::nullopt},     {"$HOME/toDocuments", home + "/toDocuments"},
        {"$HOME/loop", home + "/Downloads"}, {"$HOME/toElsewhere", home + "/toElsewhere"},
    };
    // Each round overwrites the same settings file, so of() must read it again on every call; a
    // result kept from an earlier call would fail the next row.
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
    // No settings file exists yet, so this call must give the usual folders. It has to come before
    // the file is written.
    EXPECT_EQ(UserFolders::of(home).all(), UserFolders::defaults(home));
    dir.writeFile("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                                           "XDG_DOCUMENTS_DIR=\"$HOME\"\n");
    const UserFolders mine = UserFolders::of(home);
    EXPECT_EQ(mine.downloads, home + "/Téléchargements");
    // A line naming the home itself switches the folder off, and documents does not return to its
    // usual name. That is why the list below has seven folders, one fewer than the full set.
    EXPECT_EQ(mine.documents, std::nullopt);
    EXPECT_EQ(mine.all().size(), 7u);
    // Another home's folders come from that home's own settings folder, never this process's.
    const std::string other = dir.makeDir("other");
    dir.writeFile("other/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
    // XDG_CONFIG_HOME still points to the first home's settings, where the downloads are called
    // Téléchargements. Getting Descargas shows that the variable was not applied to the other home
    // and that $HOME in the file stood for that home.
    EXPECT_EQ(UserFolders::of(other).downloads, other + "/Descargas");
    // The first home has its documents switched off; the other one has no such line and so keeps
    // the usual folder.
    EXPECT_EQ(UserFolders::of(other).documents, other + "/Documents");
}

} // namespace
} // namespace pelx
