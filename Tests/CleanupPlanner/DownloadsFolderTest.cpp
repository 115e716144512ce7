#include "CleanupPlanner/DownloadsFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::UserFolders;
using Clash = UserFolders::DownloadsClash;

class DownloadsFolderTest : public ::testing::Test {
protected:
    void SetUp() override { PathDisplay::setHome(home.path()); }
    void TearDown() override { PathDisplay::setHome(savedDisplayHome); }

    /// The folders of a home whose downloads folder is `written` and leads to `target`.
    static UserFolders reading(const std::string& written, const std::string& target) {
        UserFolders folders;
        folders.downloads = written;
        folders.downloadsTarget = target;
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
        std::string expected;
    };
    const Case cases[] = {
        {"missing", reading(home / "Downloads", home / "Downloads"),
         L("Your Downloads folder (%@) does not exist.", "~/Downloads")},
        {"a link leading nowhere", reading(home / "Downloads", home / "disk/Downloads"),
         L("Your Downloads folder (%@) leads to %@, which does not exist.", "~/Downloads",
           "~/disk/Downloads")},
        {"not a folder", reading(home / "file", home / "file"),
         L("Your Downloads folder (%@) is not a folder.", "~/file")},
        {"another user folder",
         clashing({Clash::Kind::userFolder, home / "Documents", home / "Documents", "Documents", false}),
         L("Your Downloads folder (%@) is also your %@ folder: nothing in it is offered as a download.",
           "~/Documents", L("Documents"))},
        {"a link to another user folder",
         clashing({Clash::Kind::userFolder, home / "Downloads", home / "Documents", "Pictures", true}),
         L("Your Downloads folder (%@) is a link to your %@ folder (%@): nothing in it is offered as a "
           "download.",
           "~/Downloads", L("Pictures"), "~/Documents")},
        {"the home", clashing({Clash::Kind::home, home.path(), home.path()}),
         L("Your Downloads folder (%@) is your home folder (%@): nothing in it is offered as a download.",
           "~", "~")},
        {"a base folder", clashing({Clash::Kind::base, home / ".local", home / ".local/share"}),
         L("Your Downloads folder (%@) is or holds %@, where programs keep their data: nothing in it is "
           "offered as a download.",
           "~/.local", "~/.local/share")},
        {"a system folder", clashing({Clash::Kind::system, home / "Downloads", "/usr/share"}),
         L("Your Downloads folder (%@) leads to %@, a folder of the system or of another user: nothing in it "
           "is offered as a download.",
           "~/Downloads", "/usr/share")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DownloadsFolder read = DownloadsFolder::read(c.folders);
        EXPECT_EQ(read.problem, c.expected);
        EXPECT_TRUE(read.entries.empty());
    }
}

TEST_F(DownloadsFolderTest, AFolderTheUserMayNotReadSaysSo) {
    home.writeFile("Downloads/setup.bin", "x");
    test::allowSearchUpTo(home / "Downloads");
    ASSERT_EQ(::chmod((home / "Downloads").c_str(), 0), 0);
    const UserFolders folders = reading(home / "Downloads", home / "Downloads");
    EXPECT_EQ(test::runUnprivileged([&]() -> std::string {
                  return DownloadsFolder::read(folders).problem.value_or("no problem");
              }),
              L("macOS did not allow reading the Downloads folder. Allow it in System Settings > Privacy & "
                "Security > Files and Folders."));
    ASSERT_EQ(::chmod((home / "Downloads").c_str(), 0700), 0);
}

} // namespace
} // namespace pelx
