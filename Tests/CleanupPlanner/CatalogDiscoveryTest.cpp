#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "CleanupPlanner/CleanupCatalog.h"
#include "Support/FileChecks.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using CleanupCatalog::Section;
using Names = std::vector<std::string>;
using test::setModified;

// Points the process's temporary folder at `folder` for the test's lifetime.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::string& folder) : saved_(std::getenv("TMPDIR")) {
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride() { setenv("TMPDIR", saved_.c_str(), 1); }

private:
    std::string saved_;
};

class CatalogDiscoveryTest : public ::testing::Test {
protected:
    // Files of one byte: every candidate exists and has a few allocated bytes.
    std::string file(const std::string& relative) { return home.writeFile(relative, "x"); }

    std::vector<CleanupItem> discover(Section section, int64_t minimumSize = 1,
                                      const std::unordered_map<std::string, std::string>& appNames = {},
                                      const std::function<bool()>& isCancelled = {}) {
        return CleanupCatalog::discover(section, homePath, minimumSize, appNames, isCancelled, environment);
    }

    // The item paths relative to the fixture home.
    Names relativePaths(const std::vector<CleanupItem>& items) const {
        Names paths;
        for (const CleanupItem& item : items)
            paths.push_back(item.path.starts_with(homePath + "/") ? item.path.substr(homePath.size() + 1)
                                                                  : item.path);
        return paths;
    }

    // Every candidate measures `allocated` bytes, so the order is discovery order.
    void giveEverySize(int64_t allocated) {
        environment.measure = [real = environment.measure, allocated](const std::string& path) {
            std::optional<Measurement> m = real(path);
            if (m) m->allocated = allocated;
            return m;
        };
    }

    test::TempDir home;
    std::string homePath = home.path();
    CleanupCatalog::DiscoveryEnvironment environment = CleanupCatalog::DiscoveryEnvironment::system();
};

TEST_F(CatalogDiscoveryTest, UserCachesLeaveOutServiceFoldersAndLocationsOfOtherRules) {
    for (const std::string& name : CleanupCatalog::excludedCacheNames())
        file("Library/Caches/" + name + "/data");
    file("Library/Caches/com.apple.Music/data");
    file("Library/Caches/com.apple/data");
    file("Library/Caches/Google/Chrome/data");
    file("Library/Caches/Google/Other/data");
    file("Library/Caches/Firefox/data");
    file("Library/Caches/org.swift.swiftpm/data");
    file("Library/Caches/com.example.App/data");
    file("Library/Caches/.DS_Store");
    file("Library/Caches/.localized");
    file("Library/Caches/.hidden");

    EXPECT_EQ(relativePaths(discover(Section::caches)).size(), 5u);
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)),
              (Names{"Library/Caches/.hidden", "Library/Caches/com.apple", "Library/Caches/com.example.App",
                     "Library/Caches/Google/Chrome", "Library/Caches/Firefox"}));
    // In its own section the package-manager cache is proposed by its developer rule.
    EXPECT_EQ(relativePaths(discover(Section::developer)), Names{"Library/Caches/org.swift.swiftpm"});
}

TEST_F(CatalogDiscoveryTest, DiagnosticReportsComeOnlyFromTheCrashReportRule) {
    file("Library/Logs/DiagnosticReports/app.crash");
    file("Library/Logs/com.example.App/log.txt");
    giveEverySize(4096);
    const std::vector<CleanupItem> items = discover(Section::caches);
    ASSERT_EQ(relativePaths(items),
              (Names{"Library/Logs/com.example.App", "Library/Logs/DiagnosticReports"}));
    EXPECT_EQ(items[0].category, CleanupCategory::logs);
    EXPECT_EQ(items[1].owner, "Crash reports");
    EXPECT_EQ(items[1].reason, "Crash and hang reports kept for diagnostics.");
}

TEST_F(CatalogDiscoveryTest, OwnerComesFromTheApplicationNamesWhenTheMapKnowsTheFolder) {
    file("Library/Caches/com.example.Known/data");
    file("Library/Caches/com.example.Unknown/data");
    file("Library/Caches/Firefox/data");
    giveEverySize(4096);
    const std::vector<CleanupItem> items =
        discover(Section::caches, 1, {{"com.example.Known", "Known App"}, {"Firefox", "Not used"}});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].owner, "Known App");
    EXPECT_EQ(items[0].closeFirst, Names{"com.example.Known"});
    EXPECT_EQ(items[1].owner, "com.example.Unknown");
    EXPECT_TRUE(items[1].closeFirst.empty());
    // A rule with its own owner never consults the map.
    EXPECT_EQ(items[2].owner, "Firefox");
    EXPECT_EQ(items[2].closeFirst, Names{"org.mozilla.firefox"});
    EXPECT_EQ(items[0].regeneration, "Rebuilt automatically");
    EXPECT_FALSE(items[0].verifyAgainst.has_value());
    EXPECT_FALSE(items[0].confidenceNote.has_value());
}

TEST_F(CatalogDiscoveryTest, CandidateOfExactlyTheMinimumSizeIsProposed) {
    home.writeFile("Library/Caches/com.example.App/data", std::string(10000, 'x'));
    const std::optional<Measurement> measured =
        environment.measure(homePath + "/Library/Caches/com.example.App");
    ASSERT_TRUE(measured);
    ASSERT_GT(measured->allocated, 0);
    EXPECT_EQ(discover(Section::caches, measured->allocated).size(), 1u);
    EXPECT_TRUE(discover(Section::caches, measured->allocated + 1).empty());
}

TEST_F(CatalogDiscoveryTest, ItemsOfEqualSizeKeepTableThenNameOrderAndLargerComeFirst) {
    file(".npm/_cacache/x");
    file("Library/Developer/Xcode/DerivedData/B-proj/x");
    file("Library/Developer/Xcode/DerivedData/A-proj/x");
    file(".cargo/registry/x");
    // Names in text order, not byte order: a decomposed "é" ("e" and a combining accent) comes
    // after "f" as the composed letter does.
    const std::string decomposed = "e\u0301-proj";
    file("Library/Developer/Xcode/DerivedData/" + decomposed + "/x");
    file("Library/Developer/Xcode/DerivedData/f-proj/x");
    environment.measure = [real = environment.measure](const std::string& path) {
        std::optional<Measurement> m = real(path);
        if (m) m->allocated = path.ends_with("registry") ? 8192 : 4096;
        return m;
    };
    const std::vector<CleanupItem> items = discover(Section::developer);
    const std::string derived = "Library/Developer/Xcode/DerivedData/";
    EXPECT_EQ(relativePaths(items), (Names{".cargo/registry", derived + "A-proj", derived + "B-proj",
                                           derived + "f-proj", derived + decomposed, ".npm/_cacache"}));
    EXPECT_EQ(items[1].owner, "Xcode");
    EXPECT_EQ(items[1].closeFirst, Names{"com.apple.dt.Xcode"});
}

TEST_F(CatalogDiscoveryTest, HomeEndingInSlashDoublesTheSlashButStillMatchesOverlaps) {
    file("Library/Caches/Google/Chrome/data");
    file("Library/Caches/com.example.App/data");
    giveEverySize(4096);
    const std::vector<CleanupItem> items =
        CleanupCatalog::discover(Section::caches, homePath + "/", 1, {}, {}, environment);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, homePath + "//Library/Caches/com.example.App");
    EXPECT_EQ(items[1].path, homePath + "//Library/Caches/Google/Chrome");
}

TEST_F(CatalogDiscoveryTest, CancellationReturnsWhatWasFoundSorted) {
    for (const char* name : {"a", "b", "c", "d"}) file(std::string("Library/Caches/") + name + "/x");
    environment.measure = [real = environment.measure](const std::string& path) {
        std::optional<Measurement> m = real(path);
        if (m) m->allocated = path.ends_with("/b") ? 9000 : 4096;
        return m;
    };
    EXPECT_TRUE(discover(Section::caches, 1, {}, [] { return true; }).empty());
    // Asked before the first rule and before each candidate: the fourth answer stops after "a" and "b".
    int asked = 0;
    EXPECT_EQ(relativePaths(discover(Section::caches, 1, {}, [&] { return ++asked > 3; })),
              (Names{"Library/Caches/b", "Library/Caches/a"}));
}

// A rule names a place under the home; a symbolic link on the way there would make the item's
// path measure, and be removed as, something elsewhere.
TEST_F(CatalogDiscoveryTest, NothingIsProposedThroughASymbolicLink) {
    struct Case {
        const char* name;
        Section section;
        std::string link;   ///< relative to the fixture home
        std::string target; ///< relative to the fixture home; a folder with data in it
        Names expected;
    };
    const Case cases[] = {
        {"caches folder itself", Section::caches, "Library/Caches", "elsewhere/Caches", {}},
        {"library folder above the caches", Section::caches, "Library", "elsewhere", {}},
        {"folder above a browser cache", Section::caches, "Library/Caches/Google", "Documents", {}},
        {"folder above a developer location", Section::developer, ".m2", "disk/m2", {}},
        {"whole developer location",
         Section::developer,
         "Library/Developer/Xcode/DerivedData",
         "Projects",
         {}},
    };
    for (const Case& c : cases) {
        test::TempDir fresh;
        homePath = fresh.path();
        fresh.writeFile(c.target + "/Chrome/data", std::string(70'000, 'x'));
        fresh.writeFile(c.target + "/Caches/App/data", std::string(70'000, 'x'));
        fresh.writeFile(c.target + "/repository/data", std::string(70'000, 'x'));
        fresh.writeFile(c.target + "/Project-abc/data", std::string(70'000, 'x'));
        const std::string link = homePath + "/" + c.link;
        const size_t slash = c.link.rfind('/');
        if (slash != std::string::npos) fresh.makeDir(c.link.substr(0, slash));
        ASSERT_EQ(::symlink((homePath + "/" + c.target).c_str(), link.c_str()), 0) << c.name;
        EXPECT_EQ(relativePaths(discover(c.section, 1)), c.expected) << c.name;
    }
}

// The same places reached without a link are proposed, so the cases above test the link.
TEST_F(CatalogDiscoveryTest, TheSamePlacesWithoutALinkAreProposed) {
    home.writeFile("Library/Caches/Google/Chrome/data", std::string(70'000, 'x'));
    home.writeFile("Library/Caches/App/data", std::string(70'000, 'x'));
    home.writeFile(".m2/repository/data", std::string(70'000, 'x'));
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches, 1)),
              (Names{"Library/Caches/App", "Library/Caches/Google/Chrome"}));
    EXPECT_EQ(relativePaths(discover(Section::developer, 1)), (Names{".m2/repository"}));
}

// An entry removed between the listing and its measurement is left out, not shown with a stale
// or zero size; one that is replaced by a link in that moment is measured as the link.
TEST_F(CatalogDiscoveryTest, EntriesThatVanishOrTurnIntoLinksBeforeMeasuringAreNotProposed) {
    home.writeFile("Library/Caches/gone/data", std::string(70'000, 'x'));
    home.writeFile("Library/Caches/swapped/data", std::string(70'000, 'x'));
    home.writeFile("Library/Caches/stays/data", std::string(70'000, 'x'));
    home.writeFile("Documents/big", std::string(200'000, 'x'));
    environment.measure = [real = environment.measure, this](const std::string& path) {
        if (path.ends_with("/gone") || path.ends_with("/swapped")) test::removeTree(path);
        if (path.ends_with("/swapped") && ::symlink((homePath + "/Documents").c_str(), path.c_str()) != 0)
            ADD_FAILURE() << "no link";
        return real(path);
    };
    EXPECT_EQ(relativePaths(discover(Section::caches, 4096)), (Names{"Library/Caches/stays"}));
}

class TemporaryItemsTest : public CatalogDiscoveryTest {
protected:
    TemporaryItemsTest() {
        environment.processHome = [this] { return homePath; };
    }

    std::string tmp = home.makeDir("tmp");
    // Written with a trailing "/", as the platform often reports it; items never show it doubled.
    TemporaryFolderOverride override{tmp + "/"};
    const time_t then = 1'700'000'000;
};

TEST_F(TemporaryItemsTest, AgeOfExactlySevenDaysPassesAndMissingDatesPass) {
    setModified(home.writeFile("tmp/old", "x"), then);
    setModified(home.writeFile("tmp/newer", "x"), then + 1);
    setModified(home.writeFile("tmp/nodate", "x"), then + 100);
    environment.now = [this] { return Date(std::chrono::seconds(then + 7 * 86'400)); };
    environment.measure = [real = environment.measure](const std::string& path) {
        std::optional<Measurement> m = real(path);
        if (m && path.ends_with("/nodate")) m->modified.reset();
        return m;
    };
    const std::vector<CleanupItem> items = discover(Section::caches);
    ASSERT_EQ(relativePaths(items), (Names{"tmp/nodate", "tmp/old"}));
    EXPECT_EQ(items[1].path, tmp + "/old");
    EXPECT_EQ(items[0].risk, Risk::review);
    EXPECT_EQ(items[0].category, CleanupCategory::temporary);
    EXPECT_EQ(items[0].owner, "Temporary items");
}

TEST_F(TemporaryItemsTest, SkippedWhenTheHomeIsNotTheProcessHome) {
    setModified(home.writeFile("tmp/old", "x"), then);
    environment.now = [this] { return Date(std::chrono::seconds(then + 30 * 86'400)); };
    EXPECT_EQ(discover(Section::caches).size(), 1u);
    environment.processHome = [] { return std::string("/elsewhere"); };
    EXPECT_TRUE(discover(Section::caches).empty());
}

// A temporary folder set to the home, or above it, would offer the user's documents as old
// temporary items; the rule then examines nothing.
TEST_F(TemporaryItemsTest, ATemporaryFolderHoldingTheHomeIsNotExamined) {
    setModified(home.writeFile("Documents.txt", "x"), then);
    setModified(home.writeFile("tmp/old", "x"), then);
    environment.now = [this] { return Date(std::chrono::seconds(then + 30 * 86'400)); };
    // Only what exists, and without walking it: the "/" case must stay cheap even if it fails.
    environment.measure = [](const std::string& path) {
        struct stat info {};
        std::optional<Measurement> m;
        if (::lstat(path.c_str(), &info) == 0) m.emplace().allocated = 4096;
        return m;
    };
    const std::string parent = homePath.substr(0, homePath.rfind('/'));
    const struct {
        std::string temporary;
        Names expected;
    } cases[] = {
        {tmp, {"tmp/old"}}, {homePath, {}}, {homePath + "/", {}}, {homePath + "/./", {}},
        {parent, {}},       {"/", {}},      {homePath + "x", {}}, // not above the home; missing, so empty
    };
    for (const auto& c : cases) {
        TemporaryFolderOverride pointed(c.temporary);
        EXPECT_EQ(relativePaths(discover(Section::caches)), c.expected) << c.temporary;
    }
}

TEST_F(TemporaryItemsTest, OnlyOwnEntriesWithoutSocketsOrFifosAreProposed) {
    home.writeFile("tmp/plain/file", "x");
    home.writeFile("tmp/deep/inner/file", "x");
    ASSERT_EQ(::mkfifo((tmp + "/pipe").c_str(), 0600), 0);
    home.makeDir("tmp/session");
    ASSERT_EQ(::mkfifo((tmp + "/session/fifo").c_str(), 0600), 0);
    home.makeDir("tmp/agent");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = tmp + "/agent/socket";
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A socket below the top level of a folder does not hold it back.
    home.makeDir("tmp/deep/inner2");
    ASSERT_EQ(::mkfifo((tmp + "/deep/inner2/fifo").c_str(), 0600), 0);

    environment.now = [] { return std::chrono::system_clock::now() + std::chrono::days(30); };
    EXPECT_EQ(relativePaths(discover(Section::caches)).size(), 2u);
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)), (Names{"tmp/deep", "tmp/plain"}));
    environment.ownerID = static_cast<unsigned>(::geteuid()) + 1;
    EXPECT_TRUE(discover(Section::caches).empty());
    ::close(sock);
}

} // namespace
} // namespace pelx
