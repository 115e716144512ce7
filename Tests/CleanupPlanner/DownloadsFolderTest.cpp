#include "CleanupPlanner/DownloadsFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/LinkedFolder.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/DroppedPrivileges.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::UserFolders;
using Clash = UserFolders::DownloadsClash;
using Problem = DownloadsFolder::Problem;

class DownloadsFolderTest : public ::testing::Test {
protected:
    void SetUp() override { PathDisplay::setHome(home.path()); }
    void TearDown() override { PathDisplay::setHome(savedDisplayHome); }

    /// The folders of a home whose downloads folder is `written` and leads to `target`.
    static UserFolders reading(const std::string& written, const std::string& target) {
        UserFolders folders;
        folders.downloads = written;
        folders.downloadsTarget = target;
        folders.downloadsPlace = target;
        folders.places = {target};
        return folders;
    }
    static UserFolders clashing(Clash clash) {
        UserFolders folders;
        folders.downloadsClash = std::move(clash);
        return folders;
    }

    test::TempDir home;
    const std::string savedDisplayHome = PathDisplay::home();
};

// Entries are listed where the folder leads, at their real paths; the other folders, named
// where they lead, are kept out.
TEST_F(DownloadsFolderTest, EntriesAreListedAtTheirRealPaths) {
    home.writeFile("disk/Downloads/setup.bin", "x");
    home.writeFile("disk/Downloads/Pics/a.jpg", "x");
    UserFolders folders = reading(home / "Downloads", home / "disk/Downloads");
    folders.places.push_back(home / "disk/Downloads/Pics");
    const DownloadsFolder read = DownloadsFolder::read(folders);
    EXPECT_EQ(read.problem, std::nullopt);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].path, home / "disk/Downloads/setup.bin");
}

// Whatever keeps the folder from offering downloads is said, naming the folder and the place.
TEST_F(DownloadsFolderTest, EveryReasonToOfferNothingIsSaid) {
    home.writeFile("file", "x");
    home.makeDir("Documents");
    struct Case {
        const char* what;
        UserFolders folders;
        Problem::Kind kind;
        std::string expected;
    };
    using enum Problem::Kind;
    const Case cases[] = {
        {"missing", reading(home / "Downloads", home / "Downloads"), missing,
         L("Your Downloads folder (%@) does not exist.", "~/Downloads")},
        {"a link leading nowhere", reading(home / "Downloads", home / "disk/Downloads"), missing,
         L("Your Downloads folder (%@) leads to %@, which does not exist.", "~/Downloads",
           "~/disk/Downloads")},
        {"not a folder", reading(home / "file", home / "file"), unreadable,
         L("Your Downloads folder (%@) is not a folder.", "~/file")},
        {"another user folder",
         clashing({Clash::Kind::userFolder, home / "Documents", home / "Documents", "Documents", false}),
         withheld,
         L("Your Downloads folder (%@) is also your %@ folder: nothing in it is offered as a download.",
           "~/Documents", L("Documents"))},
        {"a link to another user folder",
         clashing({Clash::Kind::userFolder, home / "Downloads", home / "Documents", "Pictures", true}),
         withheld,
         L("Your Downloads folder (%@) is a link to your %@ folder (%@): nothing in it is offered as a "
           "download.",
           "~/Downloads", L("Pictures"), "~/Documents")},
        {"the home", clashing({Clash::Kind::home, home.path(), home.path(), "", false}), withheld,
         L("Your Downloads folder (%@) is your home folder (%@): nothing in it is offered as a download.",
           "~", "~")},
        {"a link to the home", clashing({Clash::Kind::home, home / "Downloads", home.path(), "", true}),
         withheld,
         L("Your Downloads folder (%@) is a link to your home folder (%@): nothing in it is offered as a "
           "download.",
           "~/Downloads", "~")},
        {"a base folder", clashing({Clash::Kind::base, home / ".local", home / ".local/share", "", false}),
         withheld,
         L("Your Downloads folder (%@) is or holds %@, where programs keep their data: nothing in it is "
           "offered as a download.",
           "~/.local", "~/.local/share")},
        {"a system folder", clashing({Clash::Kind::system, home / "Downloads", "/usr/share", "", false}),
         withheld,
         L("Your Downloads folder (%@) leads to %@, a folder of the system or of another user: nothing in it "
           "is offered as a download.",
           "~/Downloads", "/usr/share")},
        {"links that cannot be followed",
         clashing({Clash::Kind::unresolved, home / "Downloads", home / "Downloads", "", false}), unreadable,
         L("Your Downloads folder (%@) could not be followed: a folder on the way to it cannot be searched, "
           "or its disk does not answer.",
           "~/Downloads")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DownloadsFolder read = DownloadsFolder::read(c.folders);
        EXPECT_EQ(read.problem, (Problem{c.kind, c.expected}));
        EXPECT_TRUE(read.entries.empty());
    }
}

// The other folders are kept out where the user folders say they are and lead, and nothing is
// followed again: a folder whose place could not be told (in life, behind a disk that did not
// answer in time) is kept out as written only. An entry that is or holds a mount point of the
// table is never measured: a status read of a dead mount's root waits.
TEST_F(DownloadsFolderTest, WhatIsKeptOutComesFromTheUserFoldersAndTheMountTable) {
    for (const char* file : {"Downloads/setup.bin", "Downloads/Tunes/a.mp3", "Downloads/Clips/b.mp4",
                             "Downloads/Linked/c.jpg", "Downloads/disk/d.iso", "Downloads/diskette",
                             "Downloads/holder/inner/e.bin", "Downloads/plain/f.bin"})
        home.writeFile(file, "x");
    ASSERT_EQ(::symlink((home / "Downloads/Linked").c_str(), (home / "Pictures").c_str()), 0);
    // The table names real places.
    const std::string real = *platform::resolvedPath(home / "Downloads");
    test::TempDir proc;
    const auto mountedAt = [&](int id, const std::string& point, const char* type) {
        return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + real + point + " rw - " + type +
               "\n";
    };
    proc.writeFile("self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" +
                                         mountedAt(50, "/disk", "fuse.sshfs me@host: rw") +
                                         mountedAt(51, "/holder/inner", "tmpfs tmpfs rw") +
                                         mountedAt(52, "x/plain", "tmpfs tmpfs rw"));
    UserFolders folders = reading(home / "Downloads", home / "Downloads");
    folders.downloadsPlace = real;
    folders.music = home / "Music";
    folders.places.push_back(home / "Downloads/Tunes"); // where Music leads
    folders.videos = home / "Downloads/Clips";          // as written, its place untold
    folders.pictures = home / "Pictures";               // leads into Downloads, its place untold

    const DownloadsFolder read = DownloadsFolder::read(folders, proc.path());
    EXPECT_EQ(read.problem, std::nullopt);
    std::vector<std::string> names;
    for (const DownloadEntry& entry : read.entries) names.push_back(entry.name());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Linked", "diskette", "plain", "setup.bin"}));
}

// A user folder linked into a disk that never answers, and an entry of the downloads folder where
// such a disk is mounted, leave the listing finishing, in a private mount namespace; skipped where
// the machine allows none.
TEST_F(DownloadsFolderTest, ADiskThatNeverAnswersNeverHoldsTheListing) {
    home.writeFile("Downloads/setup.bin", "x");
    const std::string remote = home.makeDir("remote");
    const std::string disk = home.makeDir("Downloads/disk");
    ASSERT_EQ(::symlink((remote + "/Music").c_str(), (home / "Music").c_str()), 0);
    test::PrivateMounts mounts;
    for (const std::string& target : {remote, disk})
        if (const std::optional<std::string> why = mounts.mountSilent(target)) GTEST_SKIP() << *why;

    const DownloadsFolder read =
        DownloadsFolder::of(home.path(), {.timeout = std::chrono::milliseconds(100)});
    mounts.hangUp();
    EXPECT_EQ(read.problem, std::nullopt);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].name(), "setup.bin");
}

TEST_F(DownloadsFolderTest, AFolderTheUserMayNotReadSaysSo) {
    home.writeFile("Downloads/setup.bin", "x");
    test::allowSearchUpTo(home / "Downloads");
    ASSERT_EQ(::chmod((home / "Downloads").c_str(), 0), 0);
    const UserFolders folders = reading(home / "Downloads", home / "Downloads");
    EXPECT_EQ(test::runUnprivileged([&]() -> std::string {
                  const DownloadsFolder read = DownloadsFolder::read(folders);
                  return read.problem && read.problem->kind == Problem::Kind::unreadable
                             ? read.problem->text
                             : "no unreadable folder";
              }),
              L("macOS did not allow reading the Downloads folder. Allow it in System Settings > Privacy & "
                "Security > Files and Folders."));
    ASSERT_EQ(::chmod((home / "Downloads").c_str(), 0700), 0);
}

} // namespace
} // namespace pelx
