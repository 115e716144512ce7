#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "CleanupPlanner/CleanupCatalog.h"
#include "Platform/Bundles/RunningApplications.h"
#include "Platform/Files/PathComponents.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FileChecks.h"
#include "Support/ScopedEnvironment.h"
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

/// A Unix socket bound at `path`, closed with the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof(address.sun_path)) {
            ADD_FAILURE() << "no socket at " << path;
            return;
        }
        path.copy(address.sun_path, path.size());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ADD_FAILURE() << "cannot bind " << path;
    }
    ~BoundSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int fd_;
};

/// Discovery on a home of its own: not the process's home, so its XDG folders are the defaults.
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

TEST_F(CatalogDiscoveryTest, UserCachesLeaveOutExcludedNamesAndLocationsOfOtherRules) {
    for (const std::string& name : CleanupCatalog::excludedCacheNames()) file(".cache/" + name + "/data");
    file(".cache/com.apple.Music/data");
    file(".cache/google-chrome/data");
    file(".cache/mozilla/firefox/data");
    file(".cache/pip/data");
    file(".cache/thumbnails/large/0123.png");
    file(".cache/JetBrains/data");
    file(".cache/.hidden");
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)),
              (Names{".cache/.hidden", ".cache/JetBrains", ".cache/thumbnails", ".cache/google-chrome",
                     ".cache/mozilla/firefox"}));
    // In its own section the package-manager cache is proposed by its developer rule.
    EXPECT_EQ(relativePaths(discover(Section::developer)), Names{".cache/pip"});
}

TEST_F(CatalogDiscoveryTest, SandboxCachesAreOneItemEachOwnedByTheirApplication) {
    file(".var/app/org.gimp.GIMP/cache/gegl/x");
    file(".var/app/org.gimp.GIMP/data/brushes/x"); // the application's data: never a cache
    file(".var/app/org.example.Unknown/cache/x");
    file(".var/app/org.example.NoCache/config/x");
    file(".var/app/org.mozilla.firefox/cache/mozilla/firefox/profile/x");
    file(".var/app/org.mozilla.firefox/cache/fontconfig/x");
    file("snap/spotify/common/.cache/x");
    file("snap/firefox/common/.cache/mozilla/firefox/x");
    giveEverySize(4096);
    const std::vector<CleanupItem> items =
        discover(Section::caches, 1, {{"org.gimp.GIMP", "GNU Image Program"}});
    ASSERT_EQ(relativePaths(items),
              (Names{".var/app/org.example.Unknown/cache", ".var/app/org.gimp.GIMP/cache",
                     "snap/spotify/common/.cache", ".var/app/org.mozilla.firefox/cache/mozilla/firefox",
                     "snap/firefox/common/.cache/mozilla/firefox"}));
    struct Expected {
        std::string owner;
        Names closeFirst;
        CleanupCategory category;
    };
    const Expected expected[] = {
        {"Unknown", {"org.example.Unknown"}, CleanupCategory::appCache},
        {"GNU Image Program", {"org.gimp.GIMP"}, CleanupCategory::appCache},
        {"Spotify", {"spotify"}, CleanupCategory::appCache},
        {"Firefox", {"org.mozilla.firefox"}, CleanupCategory::browserCache},
        {"Firefox", {"firefox"}, CleanupCategory::browserCache},
    };
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].path);
        EXPECT_EQ(items[i].owner, expected[i].owner);
        EXPECT_EQ(items[i].closeFirst, expected[i].closeFirst);
        EXPECT_EQ(items[i].category, expected[i].category);
    }
}

TEST_F(CatalogDiscoveryTest, LogsAreOnlyTheSessionAndDisplayServerLogFiles) {
    file(".xsession-errors");
    file(".xsession-errors.old");
    file(".xsession-errors-folder/inside.log"); // a folder is never a log
    file(".local/share/xorg/Xorg.0.log");
    file(".local/share/xorg/Xorg.0.log.old");
    file(".local/share/xorg/settings.conf");
    file(".bash_history");
    file(".local/state/wireplumber/restore-stream");
    giveEverySize(4096);
    const std::vector<CleanupItem> items = discover(Section::caches);
    ASSERT_EQ(relativePaths(items),
              (Names{".xsession-errors", ".xsession-errors.old", ".local/share/xorg/Xorg.0.log",
                     ".local/share/xorg/Xorg.0.log.old"}));
    EXPECT_EQ(items[0].category, CleanupCategory::logs);
    EXPECT_EQ(items[0].owner, ".xsession-errors");
    EXPECT_EQ(items[2].owner, "Xorg.0.log");
}

TEST_F(CatalogDiscoveryTest, OwnerComesFromTheApplicationNamesWhenTheMapKnowsTheEntry) {
    file(".cache/org.example.Known/data");
    file(".cache/unknown-tool/data");
    file(".cache/mozilla/firefox/data");
    giveEverySize(4096);
    const std::vector<CleanupItem> items =
        discover(Section::caches, 1, {{"org.example.Known", "Known App"}, {"firefox", "Not used"}});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].owner, "Known App");
    EXPECT_EQ(items[0].closeFirst, Names{"org.example.Known"});
    EXPECT_EQ(items[1].owner, "unknown-tool");
    EXPECT_TRUE(items[1].closeFirst.empty());
    // A rule with its own owner never consults the map.
    EXPECT_EQ(items[2].owner, "Firefox");
    EXPECT_EQ(items[2].closeFirst, (Names{"firefox", "firefox-esr"}));
    EXPECT_EQ(items[0].regeneration, "Rebuilt automatically");
    EXPECT_FALSE(items[0].verifyAgainst.has_value());
    EXPECT_FALSE(items[0].confidenceNote.has_value());
}

TEST_F(CatalogDiscoveryTest, CandidateOfExactlyTheMinimumSizeIsProposed) {
    home.writeFile(".cache/some-app/data", std::string(10000, 'x'));
    const std::optional<Measurement> measured = environment.measure(homePath + "/.cache/some-app");
    ASSERT_TRUE(measured);
    ASSERT_GT(measured->allocated, 0);
    EXPECT_EQ(discover(Section::caches, measured->allocated).size(), 1u);
    EXPECT_TRUE(discover(Section::caches, measured->allocated + 1).empty());
}

TEST_F(CatalogDiscoveryTest, ItemsOfEqualSizeKeepTableOrderAndLargerComeFirst) {
    file(".npm/_cacache/x");
    file(".cache/go-build/x");
    file(".cache/yarn/x");
    file(".cargo/registry/x");
    file(".local/share/pnpm/store/x");
    environment.measure = [real = environment.measure](const std::string& path) {
        std::optional<Measurement> m = real(path);
        if (m) m->allocated = path.ends_with("registry") ? 8192 : 4096;
        return m;
    };
    const std::vector<CleanupItem> items = discover(Section::developer);
    EXPECT_EQ(relativePaths(items), (Names{".cargo/registry", ".npm/_cacache", ".cache/yarn",
                                           ".local/share/pnpm/store", ".cache/go-build"}));
    EXPECT_EQ(items[4].owner, "Go");
    EXPECT_TRUE(items[4].closeFirst.empty());
}

TEST_F(CatalogDiscoveryTest, ChildrenOfEqualSizeComeInTextOrder) {
    // Text order, not byte order: a decomposed "é" ("e" and a combining accent) comes after "f"
    // as the composed letter does.
    const std::string decomposed = "e\u0301-app";
    file(".cache/" + decomposed + "/x");
    file(".cache/f-app/x");
    file(".cache/A-app/x");
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)),
              (Names{".cache/A-app", ".cache/f-app", ".cache/" + decomposed}));
}

TEST_F(CatalogDiscoveryTest, ItemPathsAreStandardizedWhateverTheHomesSpelling) {
    file(".cache/google-chrome/data");
    file(".cache/some-app/data");
    giveEverySize(4096);
    for (const std::string& spelling :
         {homePath + "/", homePath + "//.", homePath + "/../" + lastPathComponent(homePath)}) {
        const std::vector<CleanupItem> items =
            CleanupCatalog::discover(Section::caches, spelling, 1, {}, {}, environment);
        ASSERT_EQ(items.size(), 2u) << spelling;
        EXPECT_EQ(items[0].path, homePath + "/.cache/some-app");
        EXPECT_EQ(items[1].path, homePath + "/.cache/google-chrome");
    }
}

TEST_F(CatalogDiscoveryTest, CancellationReturnsWhatWasFoundSorted) {
    for (const char* name : {"a", "b", "c", "d"}) file(std::string(".cache/") + name + "/x");
    environment.measure = [real = environment.measure](const std::string& path) {
        std::optional<Measurement> m = real(path);
        if (m) m->allocated = path.ends_with("/b") ? 9000 : 4096;
        return m;
    };
    EXPECT_TRUE(discover(Section::caches, 1, {}, [] { return true; }).empty());
    // Asked before the first rule and before each candidate: the fourth answer stops after "a" and "b".
    int asked = 0;
    EXPECT_EQ(relativePaths(discover(Section::caches, 1, {}, [&] { return ++asked > 3; })),
              (Names{".cache/b", ".cache/a"}));
}

// A rule names a place under the home; a symbolic link on the way there, or the entry itself
// being one, would make the item's path measure, and be removed as, something elsewhere.
TEST_F(CatalogDiscoveryTest, NothingIsProposedThroughOrAsASymbolicLink) {
    struct Case {
        const char* name;
        Section section;
        std::string link;   ///< relative to the fixture home
        std::string target; ///< relative to the fixture home; a folder with data in it
    };
    const Case cases[] = {
        {"an entry of the cache folder", Section::caches, ".cache/linked", "Documents"},
        {"folder above a browser cache", Section::caches, ".cache/mozilla", "Documents"},
        {"a browser cache itself", Section::caches, ".cache/google-chrome", "Documents"},
        {"the sandboxes' folder", Section::caches, ".var", "elsewhere/var"},
        {"a sandbox's cache folder", Section::caches, ".var/app/org.example.App/cache", "Documents"},
        {"a log", Section::caches, ".xsession-errors", "Documents/big"},
        {"folder above a developer location", Section::developer, ".m2", "disk/m2"},
        {"a developer location in the cache", Section::developer, ".cache/pip", "Projects"},
    };
    for (const Case& c : cases) {
        test::TempDir fresh;
        homePath = fresh.path();
        for (const char* inside :
             {"/firefox/data", "/cache/app/data", "/repository/data", "/app/org.example.App/cache/x"})
            fresh.writeFile(c.target + inside, std::string(70'000, 'x'));
        const std::string link = homePath + "/" + c.link;
        const size_t slash = c.link.rfind('/');
        if (slash != std::string::npos) fresh.makeDir(c.link.substr(0, slash));
        ASSERT_EQ(::symlink((homePath + "/" + c.target).c_str(), link.c_str()), 0) << c.name;
        EXPECT_EQ(relativePaths(discover(c.section, 1)), Names{}) << c.name;
    }
}

// The running check names a Snap by its name; the Snap's cache items must name it the same way
// to wait while it runs.
TEST_F(CatalogDiscoveryTest, ARunningSnapHoldsBackItsCacheItems) {
    file("snap/firefox/common/.cache/mozilla/firefox/x");
    file("snap/spotify/common/.cache/x");
    test::TempDir proc;
    proc.writeFile("4242/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                  "snap.firefox.firefox-2b7c9e.scope\n");
    proc.writeFile("4343/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                  "snap.spotify.spotify-9f1e.scope\n");
    const std::set<std::string> running = RunningApplications::identifiers(proc.path());
    giveEverySize(4096);
    const std::vector<CleanupItem> items = discover(Section::caches);
    ASSERT_EQ(relativePaths(items),
              (Names{"snap/spotify/common/.cache", "snap/firefox/common/.cache/mozilla/firefox"}));
    for (const CleanupItem& item : items)
        EXPECT_TRUE(std::ranges::any_of(item.closeFirst, [&](const std::string& id) {
            return running.contains(id);
        })) << item.path;
}

// Caches that hold data kept nowhere else (changes not sent yet, learned phrases, scans not
// saved yet) are never offered, and neither is a sandbox's cache folder holding one.
TEST_F(CatalogDiscoveryTest, CachesHoldingDataKeptNowhereElseAreNeverProposed) {
    for (const char* name : {"evolution", "ibus", "simple-scan"}) file(std::string(".cache/") + name + "/x");
    file(".var/app/org.gnome.Evolution/cache/evolution/mail/x");
    file(".var/app/org.gnome.SimpleScan/cache/simple-scan/autosaves/x");
    file("snap/typing-tool/common/.cache/ibus/libpinyin/x");
    file(".var/app/org.gnome.Maps/cache/tiles/x");
    file(".cache/fontconfig/x");
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)),
              (Names{".cache/fontconfig", ".var/app/org.gnome.Maps/cache"}));
}

// The cache folder may be a link, to a larger disk most often: it is read where it leads when
// that is a cache folder of the user's own, and not at all when it leads to the home, the
// documents or another user's folder.
TEST_F(CatalogDiscoveryTest, ACacheFolderThatIsALinkIsReadWhereItLeads) {
    test::TempDir disk;
    const std::string diskPath = std::filesystem::canonical(disk.path());
    disk.writeFile("cache/app/data", "x");
    disk.writeFile("foreign/app/data", "x");
    test::giveToUnprivileged(disk / "foreign");
    file("Documents/thesis.odt");
    file("notes/todo.txt");
    giveEverySize(4096);
    const struct {
        std::string target;
        Names expected;
    } cases[] = {
        {diskPath + "/cache", {diskPath + "/cache/app"}},
        {homePath, {}},
        {homePath + "/Documents", {}},
        {diskPath + "/gone", {}},
        {::geteuid() == 0 ? diskPath + "/foreign" : homePath, {}},
    };
    for (const auto& c : cases) {
        test::removeTree(homePath + "/.cache");
        ASSERT_EQ(::symlink(c.target.c_str(), (homePath + "/.cache").c_str()), 0);
        EXPECT_EQ(relativePaths(discover(Section::caches)), c.expected) << c.target;
    }
}

// $XDG_CACHE_HOME is checked where its links lead: through a link to the home it names the
// documents, whose files must never be offered as caches. The usual cache folder is read instead.
TEST_F(CatalogDiscoveryTest, ACacheValueReachingTheUsersFoldersIsIgnored) {
    test::TempDir outside;
    const std::string outsidePath = std::filesystem::canonical(outside.path());
    ASSERT_EQ(::symlink(homePath.c_str(), (outside / "homeLink").c_str()), 0);
    outside.writeFile("cache/app/data", "x");
    outside.writeFile("foreign/app/data", "x");
    test::giveToUnprivileged(outside / "foreign");
    file("Documents/thesis.odt");
    file("Documents/cache/kept/draft.odt");
    file(".cache/app/data");
    giveEverySize(4096);
    test::ScopedEnvironment variables;
    variables.set("HOME", homePath);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        variables.set(name, std::nullopt);
    // The temporary folder holds this run's fixtures: not looked at here.
    environment.processHome = [] { return std::string("/elsewhere"); };
    const struct {
        std::string value;
        Names expected;
    } cases[] = {
        {outsidePath + "/homeLink/Documents", {".cache/app"}},
        {outsidePath + "/homeLink", {".cache/app"}},
        {homePath + "/Documents/cache", {".cache/app"}},
        {::geteuid() == 0 ? outsidePath + "/foreign" : homePath, {".cache/app"}},
        {outsidePath + "/cache", {outsidePath + "/cache/app"}},
    };
    for (const auto& c : cases) {
        variables.set("XDG_CACHE_HOME", c.value);
        EXPECT_EQ(relativePaths(discover(Section::caches)), c.expected) << c.value;
    }
}

// The same places reached without a link are proposed, so the cases above test the link.
TEST_F(CatalogDiscoveryTest, TheSamePlacesWithoutALinkAreProposed) {
    home.writeFile(".cache/mozilla/firefox/data", std::string(70'000, 'x'));
    home.writeFile(".cache/app/data", std::string(70'000, 'x'));
    home.writeFile(".var/app/org.example.App/cache/x", std::string(70'000, 'x'));
    home.writeFile(".xsession-errors", std::string(70'000, 'x'));
    home.writeFile(".m2/repository/data", std::string(70'000, 'x'));
    home.writeFile(".cache/pip/data", std::string(70'000, 'x'));
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches, 1)),
              (Names{".cache/app", ".var/app/org.example.App/cache", ".xsession-errors",
                     ".cache/mozilla/firefox"}));
    EXPECT_EQ(relativePaths(discover(Section::developer, 1)), (Names{".cache/pip", ".m2/repository"}));
}

// Only regular files and folders are items; a socket, a FIFO or a device in a cache folder is not.
TEST_F(CatalogDiscoveryTest, SocketsFifosAndDevicesInACacheFolderAreNeverItems) {
    file(".cache/plain/x");
    file(".cache/holder/x");
    ASSERT_EQ(::mkfifo((homePath + "/.cache/pipe").c_str(), 0600), 0);
    const BoundSocket socket(homePath + "/.cache/socket");
    const bool device = ::mknod((homePath + "/.cache/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)), (Names{".cache/holder", ".cache/plain"}));
    if (!device) GTEST_SKIP() << "no device file could be made here";
}

// Names are bytes: one that is not UTF-8 is proposed as it is, so the removal names that entry.
TEST_F(CatalogDiscoveryTest, ANonUtf8NameIsProposedByteExact) {
    const std::string name = "caf\xe9-\xff";
    home.writeFile(".cache/" + name + "/data", "x");
    giveEverySize(4096);
    const std::vector<CleanupItem> items = discover(Section::caches);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, homePath + "/.cache/" + name);
    EXPECT_EQ(items[0].owner, name);
}

// An entry removed between the listing and its measurement is left out, not shown with a stale
// or zero size; one that is replaced by a link in that moment is measured as the link.
TEST_F(CatalogDiscoveryTest, EntriesThatVanishOrTurnIntoLinksBeforeMeasuringAreNotProposed) {
    home.writeFile(".cache/gone/data", std::string(70'000, 'x'));
    home.writeFile(".cache/swapped/data", std::string(70'000, 'x'));
    home.writeFile(".cache/stays/data", std::string(70'000, 'x'));
    home.writeFile("Documents/big", std::string(200'000, 'x'));
    environment.measure = [real = environment.measure, this](const std::string& path) {
        if (path.ends_with("/gone") || path.ends_with("/swapped")) test::removeTree(path);
        if (path.ends_with("/swapped") && ::symlink((homePath + "/Documents").c_str(), path.c_str()) != 0)
            ADD_FAILURE() << "no link";
        return real(path);
    };
    EXPECT_EQ(relativePaths(discover(Section::caches, 4096)), (Names{".cache/stays"}));
}

// A cache the user cannot read cannot be measured: it is passed over, and the rest is listed.
TEST_F(CatalogDiscoveryTest, AnUnreadableEntryIsSkipped) {
    home.writeFile(".cache/readable/data", std::string(70'000, 'x'));
    home.writeFile(".cache/locked/inner/data", std::string(70'000, 'x'));
    test::allowSearchUpTo(homePath + "/.cache/readable");
    test::giveToUnprivileged(homePath + "/.cache/readable");
    // The cache folder is the user's own; only the entry inside is someone else's.
    ASSERT_EQ(::chown((homePath + "/.cache").c_str(), test::unprivilegedUid(), test::unprivilegedGid()), 0);
    ASSERT_EQ(::chmod((homePath + "/.cache").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((homePath + "/.cache/locked").c_str(), 0700), 0);
    EXPECT_EQ(test::runUnprivileged([&]() -> std::string {
                  const Names found = relativePaths(discover(Section::caches, 4096));
                  return found == Names{".cache/readable"} ? "" : "found " + std::to_string(found.size());
              }),
              "");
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

TEST_F(TemporaryItemsTest, OnlyOwnFilesAndFoldersThatAreNoSessionItemsAreProposed) {
    home.writeFile("tmp/plain/file", "x");
    home.writeFile("tmp/deep/inner/file", "x");
    home.writeFile("tmp/report.pdf", "x");
    ASSERT_EQ(::mkfifo((tmp + "/pipe").c_str(), 0600), 0);
    home.makeDir("tmp/session");
    ASSERT_EQ(::mkfifo((tmp + "/session/fifo").c_str(), 0600), 0);
    home.makeDir("tmp/agent");
    const BoundSocket socket(tmp + "/agent/socket");
    ASSERT_EQ(::symlink((homePath + "/Documents").c_str(), (tmp + "/link").c_str()), 0);
    // A socket below the top level of a folder does not hold it back.
    home.makeDir("tmp/deep/inner2");
    ASSERT_EQ(::mkfifo((tmp + "/deep/inner2/fifo").c_str(), 0600), 0);
    // The session's own items, whatever they hold.
    for (const char* name :
         {".X11-unix/X0", ".ICE-unix/12", ".X0-lock", "systemd-private-1a2b-colord.service-x/tmp",
          "ssh-XXXXabcd/agent.1", "tmux-0/default", "krb5cc_1000", "snap-private-tmp/x",
          "pulse-PKdhtXMmr18n/pid", "dbus-abc/x", "gpg-x/y"})
        home.writeFile(std::string("tmp/") + name, "x");

    environment.now = [] { return std::chrono::system_clock::now() + std::chrono::days(30); };
    giveEverySize(4096);
    EXPECT_EQ(relativePaths(discover(Section::caches)), (Names{"tmp/deep", "tmp/plain", "tmp/report.pdf"}));
    environment.ownerID = static_cast<unsigned>(::geteuid()) + 1;
    EXPECT_TRUE(discover(Section::caches).empty());
}

} // namespace
} // namespace pelx
