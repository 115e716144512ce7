/*
 * Runs the analyzer on real temporary folders to check which entries it returns, how it classes
 * and sorts them, and when it pairs an archive with a neighbour. The later tests take the next
 * step, where cleanupItem turns an entry and a reference date into a category and the texts shown
 * to the user. Those build entries in memory around a fixed date, so their day counts depend on
 * neither the disk nor the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

#include "CleanupPlanner/DownloadsAnalyzer.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Kind = DownloadEntry::Kind;

// The result points into the caller's vector, so that vector must outlive it and stay unchanged;
// passing a temporary would leave it dangling. It is null when no entry has the name, hence the
// ASSERT_NE before most uses.
const DownloadEntry* find(const std::vector<DownloadEntry>& entries, const std::string& name) {
    for (const DownloadEntry& entry : entries)
        if (entry.name() == name) return &entry;
    return nullptr;
}

TEST(DownloadsAnalyzerTest, EmptyFolderGivesNothingAndAMissingOneThrows) {
    test::TempDir folder;
    EXPECT_TRUE(DownloadsAnalyzer::analyze(folder.path(), {}).empty());
    // Caught by hand because EXPECT_THROW checks only the type, while here the error code must
    // also say that the folder does not exist.
    try {
        (void)DownloadsAnalyzer::analyze(folder / "missing", {});
        FAIL() << "no error thrown";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    // A path that exists but is a file must throw too, not come back as an empty list.
    const std::string file = folder.writeFile("plain");
    EXPECT_THROW((void)DownloadsAnalyzer::analyze(file, {}), std::system_error);
}

TEST(DownloadsAnalyzerTest, KindAndCategoryFollowTheLowerCasedExtension) {
    test::TempDir folder;
    // The last extension decides, so "movie.mp4.crdownload" is a partial download and not a film.
    // The three names starting with a dot must not be returned, not even ".hidden.part", whose
    // extension would otherwise make it partial.
    for (const char* name : {"Setup.PKG", "movie.mp4.crdownload", "data.tmp", "image.iso", "notes.txt",
                             ".DS_Store", ".localized", ".hidden.part"})
        folder.writeFile(name, "x");
    folder.writeFile("Photos/a.jpg", "x");

    const std::vector<DownloadEntry> entries = DownloadsAnalyzer::analyze(folder.path(), {});
    // Eight files and the Photos folder make nine names; less the three dot names, six remain. The
    // photo inside the folder gets no entry of its own.
    EXPECT_EQ(entries.size(), 6u);
    struct Expected {
        const char* name;
        Kind kind;
        FileCategory category;
        CleanupCategory itemCategory;
    };
    // The three classifications are separate: a partial download has file category `other` yet
    // becomes a `download` item, and a disk image becomes an `archive` item.
    const Expected expected[] = {
        {"Setup.PKG", Kind::installer, FileCategory::installer, CleanupCategory::download},
        {"movie.mp4.crdownload", Kind::partial, FileCategory::other, CleanupCategory::download},
        {"data.tmp", Kind::partial, FileCategory::other, CleanupCategory::download},
        {"image.iso", Kind::diskImage, FileCategory::diskImage, CleanupCategory::archive},
        {"notes.txt", Kind::other, FileCategory::document, CleanupCategory::download},
        {"Photos", Kind::other, FileCategory::other, CleanupCategory::download},
    };
    for (const Expected& e : expected) {
        const DownloadEntry* entry = find(entries, e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(entry->path, folder / e.name);
        EXPECT_EQ(entry->kind, e.kind) << e.name;
        EXPECT_EQ(entry->category, e.category) << e.name;
        EXPECT_FALSE(entry->extractedSibling.has_value()) << e.name;
        EXPECT_TRUE(entry->added.has_value()) << e.name;
        // The real clock is good enough here, since none of the checks below read the reason text
        // that depends on it.
        const CleanupItem item = entry->cleanupItem(std::chrono::system_clock::now());
        EXPECT_EQ(item.category, e.itemCategory) << e.name;
        EXPECT_EQ(item.risk, Risk::review);
        EXPECT_EQ(item.path, entry->path);
    }
    // Dereferenced without a null check because the loop's ASSERT_NE has already ended the test if
    // Photos is missing.
    EXPECT_TRUE(find(entries, "Photos")->measurement.isDirectory);
}

TEST(DownloadsAnalyzerTest, ArchiveSiblingIsGuessedByName) {
    struct Case {
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* archive;
        std::optional<std::string> sibling;
    };
    // The archive's extension is removed and the rest is looked for among its neighbours, bare or
    // with certain endings. "Tool-2.1.zip" loses only ".zip" and finds "Tool-2.1". ".tar.gz" comes
    // off as a whole only in lower case: "x.TAR.gz" leaves "x.TAR", which misses the folder "x"
    // but finds "x.TAR.dmg". A match need not be a folder, as "Tool.tar" and "Tool.dmg" show,
    // while neighbours ending in ".7z" or ".tar.gz" do not count.
    const Case cases[] = {
        {{"Tool.zip"}, {"Tool"}, "Tool.zip", "Tool"},
        {{"Tool.zip", "Tool.7z"}, {}, "Tool.zip", std::nullopt},
        {{"Tool.zip", "Tool.tar"}, {}, "Tool.zip", "Tool.tar"},
        {{"Tool.tar.gz"}, {"Tool"}, "Tool.tar.gz", "Tool"},
        {{"Tool.tgz"}, {"Tool.app"}, "Tool.tgz", "Tool.app"},
        {{"Tool.zip", "Tool.tar.gz"}, {}, "Tool.zip", std::nullopt},
        {{"Tool.zip", "Tool.tar.gz"}, {}, "Tool.tar.gz", std::nullopt},
        {{"Tool-2.1.zip"}, {"Tool-2.1"}, "Tool-2.1.zip", "Tool-2.1"},
        {{"x.TAR.gz"}, {"x"}, "x.TAR.gz", std::nullopt},
        {{"x.TAR.gz", "x.TAR.dmg"}, {}, "x.TAR.gz", "x.TAR.dmg"},
        {{"Tool.zip", "Tool.dmg", "Tool.RAR"}, {}, "Tool.zip", "Tool.dmg"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one case's files from becoming siblings in the next.
        test::TempDir folder;
        for (const char* name : c.files) folder.writeFile(name, "x");
        for (const char* name : c.folders) folder.makeDir(name);
        const std::vector<DownloadEntry> entries = DownloadsAnalyzer::analyze(folder.path(), {});
        const DownloadEntry* archive = find(entries, c.archive);
        ASSERT_NE(archive, nullptr) << c.archive;
        EXPECT_EQ(archive->kind, Kind::archive) << c.archive;
        EXPECT_EQ(archive->extractedSibling, c.sibling) << c.archive;
    }
}

TEST(DownloadsAnalyzerTest, LargerFirstAndEqualSizesInNameOrder) {
    test::TempDir folder;
    // b.txt is written before a.txt, so the expected name order does not simply repeat the order
    // of writing.
    folder.writeFile("b.txt", "x");
    folder.writeFile("a.txt", "x");
    folder.writeFile("big.bin", std::string(100'000, 'x'));
    const std::vector<DownloadEntry> entries = DownloadsAnalyzer::analyze(folder.path(), {});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name(), "big.bin");
    EXPECT_EQ(entries[1].name(), "a.txt");
    EXPECT_EQ(entries[2].name(), "b.txt");
}

// Another user folder kept in the downloads folder, or a folder holding one, is no download; a
// link to one is only a link, and a folder merely named like one is a download.
TEST(DownloadsAnalyzerTest, UserFoldersAndWhatHoldsThemAreNeverOffered) {
    test::TempDir home;
    for (const char* file : {"Downloads/setup.bin", "Downloads/Docs/letter.txt",
                             "Downloads/Media/Music/a.mp3", "Downloads/Media/cover.jpg",
                             "Downloads/Pictures/b.jpg", "Elsewhere/Photos/c.jpg", "Real/Videos/d.mp4"})
        home.writeFile(file, "x");
    // "shortcut" leads to a folder that holds a user folder and "clips" leads straight to one;
    // both must still be offered, as links. "Through" serves the last check, where the downloads
    // folder itself is reached by a link.
    ASSERT_EQ(::symlink((home / "Elsewhere").c_str(), (home / "Downloads/shortcut").c_str()), 0);
    ASSERT_EQ(::symlink((home / "Real/Videos").c_str(), (home / "Downloads/clips").c_str()), 0);
    ASSERT_EQ(::symlink((home / "Real").c_str(), (home / "Through").c_str()), 0);
    home.writeFile("Real/Downloads/Vids/e.mp4", "x");
    home.writeFile("Real/Downloads/Videos/f.mp4", "x");

    const auto names = [](const std::vector<DownloadEntry>& entries) {
        std::vector<std::string> found;
        for (const DownloadEntry& entry : entries) found.push_back(entry.name());
        // The analyzer sorts by size, and the sizes of folders and links vary between file
        // systems, so names are compared sorted. Capitals come before small letters in this order.
        std::ranges::sort(found);
        return found;
    };
    const std::string downloads = home / "Downloads";
    // The downloads folder is itself in the list, and that must not hide its contents. "Docs/" has
    // to match despite its trailing slash. Media is dropped whole because it holds Media/Music,
    // even though cover.jpg beside it is an ordinary file.
    const std::vector<std::string> users{downloads, home / "Downloads/Docs/", home / "Downloads/Media/Music",
                                         home / "Elsewhere/Photos", home / "Real/Videos"};
    DownloadsAnalyzer::Surroundings around;
    around.userFolders = users;
    EXPECT_EQ(names(DownloadsAnalyzer::analyze(downloads, around)),
              (std::vector<std::string>{"Pictures", "clips", "setup.bin", "shortcut"}));
    // Without surroundings, Docs and Media come back: the exclusion rests on the paths given, not
    // on folder names.
    EXPECT_EQ(names(DownloadsAnalyzer::analyze(downloads, {})),
              (std::vector<std::string>{"Docs", "Media", "Pictures", "clips", "setup.bin", "shortcut"}));
    // A downloads folder reached through a link, a user folder named where the link leads.
    around.place = home / "Real/Downloads";
    // The path analysed starts with "Through" and the user folder with "Real", so comparing them
    // as written would miss Videos. `place` supplies the real location to compare with, which
    // leaves only Vids.
    around.userFolders = {home / "Real/Downloads/Videos"};
    EXPECT_EQ(names(DownloadsAnalyzer::analyze(home / "Through/Downloads", around)),
              std::vector<std::string>{"Vids"});
}

TEST(DownloadsAnalyzerTest, KindsHaveTitlesAndRawValuesInGroupOrder) {
    EXPECT_EQ(allDownloadKinds.front(), Kind::installer);
    EXPECT_EQ(allDownloadKinds.back(), Kind::other);
    EXPECT_EQ(title(Kind::partial), "Incomplete downloads");
    EXPECT_EQ(title(Kind::diskImage), "Disk images");
    // Each kind must survive the trip to text and back; the lookup is case-sensitive, so "Archive"
    // below is refused.
    for (Kind kind : allDownloadKinds) EXPECT_EQ(downloadKindFromRawValue(rawValue(kind)), kind);
    EXPECT_EQ(downloadKindFromRawValue("Archive"), std::nullopt);
}

// Builds entries by hand at a path that need not exist, with ages counted back from one fixed
// date.
class DownloadEntryItemTest : public ::testing::Test {
protected:
    // An absent age leaves that date unset, which lets a case test the fallback between the two
    // dates. A negative age puts the date in the future.
    DownloadEntry entry(Kind kind, std::optional<int> addedHoursAgo,
                        std::optional<int> modifiedHoursAgo) const {
        DownloadEntry made;
        made.path = "/home/u/Downloads/thing";
        made.kind = kind;
        if (addedHoursAgo) made.added = now - std::chrono::hours(*addedHoursAgo);
        if (modifiedHoursAgo) made.measurement.modified = now - std::chrono::hours(*modifiedHoursAgo);
        return made;
    }

    // The same value dates the entries and is passed to cleanupItem, so ages come out exact to the
    // hour.
    const Date now = Date(std::chrono::seconds(1'800'000'000));
};

TEST_F(DownloadEntryItemTest, DayCountsAreWholeDaysFromTheReferenceDate) {
    struct Case {
        Kind kind;
        std::optional<int> added;
        std::optional<int> modified;
        const char* reason;
    };
    // Hours are divided by 24 and cut toward zero: 36 gives 1, 23 and -23 both give 0, and -49
    // gives -2, not -3. A partial download prefers its modified date, so 30 days since added and 2
    // since modified reads as 2; the other kinds prefer the added date. Each falls back on the
    // other date, and with neither the count is 0.
    const Case cases[] = {
        {Kind::installer, 36, std::nullopt, "Installer package in Downloads, added 1 day ago."},
        {Kind::installer, 23, std::nullopt, "Installer package in Downloads, added 0 days ago."},
        // Exactly whole days: elapsed time, not calendar dates, so no midnight or zone shifts it.
        {Kind::installer, 24, std::nullopt, "Installer package in Downloads, added 1 day ago."},
        {Kind::installer, 48, std::nullopt, "Installer package in Downloads, added 2 days ago."},
        {Kind::installer, 365 * 24, std::nullopt, "Installer package in Downloads, added 365 days ago."},
        {Kind::other, std::nullopt, std::nullopt, "Item in Downloads, added 0 days ago."},
        {Kind::partial, 30 * 24, 2 * 24, "Incomplete download left by a browser, last modified 2 days ago."},
        {Kind::installer, 30 * 24, 2 * 24, "Installer package in Downloads, added 30 days ago."},
        {Kind::diskImage, std::nullopt, 5 * 24, "Disk image in Downloads, added 5 days ago."},
        {Kind::partial, 4 * 24, std::nullopt,
         "Incomplete download left by a browser, last modified 4 days ago."},
        {Kind::archive, -23, std::nullopt, "Archive in Downloads, added 0 days ago."},
        {Kind::archive, -49, std::nullopt, "Archive in Downloads, added -2 days ago."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry(c.kind, c.added, c.modified).cleanupItem(now).reason, c.reason);
}

TEST_F(DownloadEntryItemTest, ItemCarriesTheSiblingNoteAndFixedTexts) {
    // 48 hours gives the "2 days ago" below; the sibling's name is set by hand, so no such item
    // has to exist.
    DownloadEntry archive = entry(Kind::archive, 48, std::nullopt);
    archive.extractedSibling = "Tool";
    archive.measurement.allocated = 1234;
    const CleanupItem item = archive.cleanupItem(now);
    // The sibling note follows the usual reason as a further sentence and must keep saying that
    // the match is unverified, because it rests on names alone.
    EXPECT_EQ(item.reason,
              "Archive in Downloads, added 2 days ago. An item named \u201cTool\u201d sits next to it; "
              "it may be the extracted content (not verified).");
    EXPECT_EQ(item.consequence,
              "The file leaves Downloads. If you still need it you will have to download it "
              "again, if its source still exists.");
    EXPECT_EQ(item.regeneration, "Download again, if still available");
    EXPECT_EQ(item.category, CleanupCategory::archive);
    EXPECT_EQ(item.measurement.allocated, 1234);
    // No owner and no applications to close: a download made into an item adds nothing to a plan's
    // appsToClose list.
    EXPECT_FALSE(item.owner.has_value());
    EXPECT_TRUE(item.closeFirst.empty());
}

} // namespace
} // namespace pelx
