/*
 * Checks the cleanup catalog: which rules the cache and developer tables hold, which folders the
 * rules point at, and how their texts follow the locale. A test prepares a temporary home, and
 * where needed the process environment or the localizer, then asks the catalog for a table and
 * compares ids, roots and texts with literal expectations. Environment variables and the
 * localizer's settings are shared by the whole process, so fixtures hold the objects that manage
 * them for the length of a test. Tables are requested again after a variable or the locale
 * changes, because a table already returned keeps its old values. Several checks pick rules by
 * position, so reordering a table breaks them as well as the id lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <unistd.h>

#include "CleanupPlanner/CleanupCatalog.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"
#include "Support/MoFile.h"
#include "Support/SavedLocalizer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using CleanupCatalog::Section;
using Paths = std::vector<std::string>;

// Keeps table order, so comparing two results checks the sequence as well as the membership.
std::vector<std::string> idsOf(const std::vector<CatalogRule>& rules) {
    std::vector<std::string> ids;
    for (const CatalogRule& rule : rules) ids.push_back(rule.id);
    return ids;
}

/// Each rule's root paths relative to `home` (absolute when outside it), by rule id.
std::map<std::string, Paths> rootsById(const std::vector<CatalogRule>& rules, const std::string& home) {
    std::map<std::string, Paths> roots;
    for (const CatalogRule& rule : rules) {
        // Indexing creates the entry even when the rule has no roots, so an expected table must
        // list such a rule with an empty list. Roots keep their order within a rule.
        Paths& paths = roots[rule.id];
        // The added slash stops a sibling from passing as a child: with home "/tmp/a",
        // "/tmp/a/.cache" becomes ".cache" (cut at 6 + 1), while "/tmp/ab/x" stays absolute. Pass
        // `home` without a trailing slash.
        for (const CatalogRoot& root : rule.roots)
            paths.push_back(root.path.starts_with(home + "/") ? root.path.substr(home.size() + 1)
                                                              : root.path);
    }
    return roots;
}

/// A home of its own, the process's, with no XDG variable set: every folder is its default.
class CatalogRulesTest : public ::testing::Test {
protected:
    CatalogRulesTest() {
        environment.set("HOME", home.path());
        // A variable inherited from the session running the tests would move folders out of the
        // temporary home and break the default paths expected below.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.set(name, std::nullopt);
    }

    // Declared before `environment`, so it is destroyed after it: the folder outlives the object
    // that holds HOME pointing at it.
    test::TempDir home;
    test::ScopedEnvironment environment;
};

TEST_F(CatalogRulesTest, CacheTableHasTwelveRulesInOrder) {
    const std::vector<CatalogRule> rules = CleanupCatalog::cacheRules(home.path());
    EXPECT_EQ(idsOf(rules),
              (std::vector<std::string>{"user-caches", "user-logs", "crash-reports", "browser-safari",
                                        "browser-chrome", "browser-firefox", "browser-edge", "browser-brave",
                                        "browser-arc", "browser-opera", "browser-vivaldi", "tmp-user"}));
    // Reaching the table through its section must give the same ids in the same order.
    EXPECT_EQ(idsOf(CleanupCatalog::rules(Section::caches, home.path())), idsOf(rules));

    // Positions count from zero in the id list above: 4 is browser-chrome, 2 crash-reports, 0
    // user-caches.
    const CatalogRule& chrome = rules[4];
    EXPECT_EQ(chrome.owner, "Google Chrome");
    EXPECT_EQ(chrome.category, CleanupCategory::browserCache);
    EXPECT_EQ(chrome.closeFirst, (Paths{"google-chrome", "google-chrome-beta", "google-chrome-unstable"}));
    EXPECT_EQ(chrome.reason,
              "Web cache of Google Chrome: copies of pages, images and scripts already downloaded. "
              "History, bookmarks, passwords and cookies are stored elsewhere and are not included.");
    EXPECT_EQ(rules[0].owner, "");
    EXPECT_EQ(rules[2].owner, "Crash reports");

    // The temporary-items rule is the only one with review risk or an age limit.
    for (const CatalogRule& rule : rules) {
        // Comparing both sides as booleans checks two things at once: the temporary rule has the
        // property, and the other rules lack it.
        const bool isTemporary = rule.id == "tmp-user";
        EXPECT_EQ(rule.risk == Risk::review, isTemporary) << rule.id;
        EXPECT_EQ(rule.minimumAgeDays != 0, isTemporary) << rule.id;
        EXPECT_TRUE(rule.regeneration.has_value()) << rule.id;
    }
    // An assertion that stops the test, because the next lines index the first root and would read
    // past an empty list.
    ASSERT_EQ(rules.back().roots.size(), 1u);
    EXPECT_EQ(rules.back().roots[0].path, platform::temporaryDirectory());
    EXPECT_TRUE(rules.back().roots[0].children);
    EXPECT_EQ(rules.back().minimumAgeDays, 7);
    EXPECT_EQ(rules.back().owner, "Temporary items");
    EXPECT_EQ(rules.back().category, CleanupCategory::temporary);
}

TEST_F(CatalogRulesTest, CacheRulesLookWhereALinuxHomeKeepsTheirData) {
    // Only the application folder is made, not the cache inside it, yet the expected roots include
    // that cache: finding the application is enough for the user-caches rule. Browser roots need
    // even less, as com.google.Chrome is expected below without any folder of its own.
    home.makeDir(".var/app/org.gimp.GIMP");
    home.makeDir(".var/app/org.mozilla.firefox");
    home.makeDir("snap/spotify/common");
    home.writeFile(".xsession-errors", "x");
    home.writeFile(".xsession-errors.old", "x");
    // A decoy: another hidden file of the home, which must not turn up among the log roots.
    home.writeFile(".bash_history", "x");
    home.writeFile(".local/share/xorg/Xorg.0.log", "x");
    home.writeFile(".local/share/xorg/Xorg.0.log.old", "x");
    // Rules without a place on Linux, such as browser-safari, stay in the table with no roots.
    // Within a rule the order counts: the plain cache folder first, then the .var/app sandbox,
    // then the snap one.
    const std::map<std::string, Paths> expected{
        {"user-caches",
         {".cache", ".var/app/org.gimp.GIMP/cache", ".var/app/org.mozilla.firefox/cache",
          "snap/spotify/common/.cache"}},
        {"user-logs",
         {".xsession-errors", ".xsession-errors.old", ".local/share/xorg/Xorg.0.log",
          ".local/share/xorg/Xorg.0.log.old"}},
        {"crash-reports", {}},
        {"browser-safari", {}},
        {"browser-chrome", {".cache/google-chrome", ".var/app/com.google.Chrome/cache/google-chrome"}},
        {"browser-firefox",
         {".cache/mozilla/firefox", ".var/app/org.mozilla.firefox/cache/mozilla/firefox",
          "snap/firefox/common/.cache/mozilla/firefox"}},
        {"browser-edge", {".cache/microsoft-edge", ".var/app/com.microsoft.Edge/cache/microsoft-edge"}},
        {"browser-brave",
         {".cache/BraveSoftware/Brave-Browser",
          ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser",
          "snap/brave/common/.cache/BraveSoftware/Brave-Browser"}},
        {"browser-arc", {}},
        {"browser-opera",
         {".cache/opera", ".var/app/com.opera.Opera/cache/opera", "snap/opera/common/.cache/opera"}},
        {"browser-vivaldi",
         {".cache/vivaldi", ".var/app/com.vivaldi.Vivaldi/cache/vivaldi",
          "snap/vivaldi/common/.cache/vivaldi"}},
        {"tmp-user", {platform::temporaryDirectory()}},
    };
    // The home is given with a trailing slash on purpose. If the catalog merely appended to it, a
    // root would read "<home>//.cache", and stripping "<home>/" would leave "/.cache" instead of
    // the expected ".cache".
    const std::vector<CatalogRule> rules = CleanupCatalog::cacheRules(home.path() + "/");
    EXPECT_EQ(rootsById(rules, home.path()), expected);

    // Only the cache folder is listed; a sandbox's cache is one item named by its application,
    // and a sandboxed browser is closed by its sandbox's own id, as the running check names it.
    const std::vector<CatalogRoot>& caches = rules[0].roots;
    // Positions follow the user-caches list above: 0 is .cache, 1 the GIMP sandbox, 3 the Spotify
    // snap.
    EXPECT_TRUE(caches[0].children);
    EXPECT_EQ(caches[1].application, "org.gimp.GIMP");
    EXPECT_FALSE(caches[1].children);
    EXPECT_EQ(caches[1].closeFirst, Paths{"org.gimp.GIMP"});
    EXPECT_EQ(caches[3].application, "spotify");
    EXPECT_EQ(caches[3].closeFirst, Paths{"spotify"});
    const CatalogRule& firefox = rules[5];
    EXPECT_EQ(firefox.closeFirst, (Paths{"firefox", "firefox-esr"}));
    // The plain cache adds no names of its own; the rule's list covers it. The two sandboxed roots
    // each carry their own name, which for the snap is the snap's folder name.
    EXPECT_TRUE(firefox.roots[0].closeFirst.empty());
    EXPECT_EQ(firefox.roots[1].closeFirst, Paths{"org.mozilla.firefox"});
    EXPECT_EQ(firefox.roots[2].closeFirst, Paths{"firefox"});
}

TEST_F(CatalogRulesTest, RootsFollowTheXdgFoldersOfTheProcesssOwnHomeOnly) {
    test::TempDir elsewhere;
    environment.set("XDG_CACHE_HOME", elsewhere / "cache");
    environment.set("XDG_DATA_HOME", elsewhere / "data");
    // Log roots are files found on disk, so one must exist to be listed. The number 1 shows that
    // display 0 is not assumed.
    elsewhere.writeFile("data/xorg/Xorg.1.log", "x");
    const std::map<std::string, Paths> own = rootsById(CleanupCatalog::cacheRules(home.path()), home.path());
    // The moved folder replaces ~/.cache rather than joining it, and stays absolute because it
    // lies outside the home.
    EXPECT_EQ(own.at("user-caches"), Paths{elsewhere / "cache"});
    EXPECT_EQ(own.at("user-logs"), Paths{elsewhere / "data/xorg/Xorg.1.log"});
    // Only the first root is checked, as the sandboxed copies after it stay inside the home.
    EXPECT_EQ(own.at("browser-vivaldi").front(), elsewhere / "cache/vivaldi");
    const std::map<std::string, Paths> developer =
        rootsById(CleanupCatalog::developerRules(home.path()), home.path());
    EXPECT_EQ(developer.at("pip-cache"), Paths{elsewhere / "cache/pip"});
    EXPECT_EQ(developer.at("pnpm-store"), Paths{elsewhere / "data/pnpm/store"});
    // npm's folder hangs directly off the home, so neither variable moves it.
    EXPECT_EQ(developer.at("npm-cache"), Paths{".npm/_cacache"});

    // Another home (a home override) gets its defaults whatever this process's variables say.
    test::TempDir other;
    // XDG_CACHE_HOME is still set here; it is passed over because `other` is not the folder HOME
    // names.
    EXPECT_EQ(rootsById(CleanupCatalog::cacheRules(other.path()), other.path()).at("user-caches"),
              Paths{".cache"});
    // A relative value, or one that is the home or above it, is ignored.
    for (const std::string& value :
         {std::string("cache"), home.path(), home.path() + "/..", std::string("/")}) {
        // The variable is read again at each call, so one process can try the values in turn.
        // Accepting the home itself would make its own contents the items of the cache rule, since
        // that root lists its children.
        environment.set("XDG_CACHE_HOME", value);
        EXPECT_EQ(rootsById(CleanupCatalog::cacheRules(home.path()), home.path()).at("user-caches"),
                  Paths{".cache"})
            << value;
    }
}

// The places named for the caches section are those its rules read: the cache folder where the
// variable moves it, the temporary folder only where discovery examines it.
TEST_F(CatalogRulesTest, TheCachePlacesAreTheFoldersTheRulesRead) {
    test::TempDir elsewhere;
    environment.set("TMPDIR", elsewhere.makeDir("tmp"));
    // Both sides are standardized so that two spellings of the same folder compare equal.
    const std::string temporary = standardizedPath(elsewhere / "tmp");
    // A precondition for the rest: the temporary folder must follow TMPDIR, or the expected lists
    // would name the wrong place.
    ASSERT_EQ(standardizedPath(platform::temporaryDirectory()), temporary);
    CleanupCatalog::DiscoveryEnvironment own = CleanupCatalog::DiscoveryEnvironment::system();
    // Captures the fixture by reference, so this environment must not be used after the test body
    // ends.
    own.processHome = [&] { return home.path(); };
    CleanupCatalog::DiscoveryEnvironment moved = own;
    // Copied from `own` and changed only here, so a difference in the results comes from the
    // process's home alone. The home asked about then counts as someone else's, and the temporary
    // folder is left out.
    moved.processHome = [] { return std::string("/elsewhere"); };
    const std::string homePath = standardizedPath(home.path());
    // The asterisks are literal text in the result: places are named as patterns and not expanded,
    // which is why an empty home still yields them.
    const Paths sandboxesAndLogs{homePath + "/.var/app/*/cache", homePath + "/snap/*/common/.cache",
                                 homePath + "/.xsession-errors*"};
    // Builds the expected list in the order the catalog reports it: cache, sandboxes and session
    // logs, display server logs, then the temporary folder.
    const auto expected = [&](std::optional<std::string> cache, std::string data, bool withTemporary) {
        Paths places;
        if (cache) places.push_back(*cache);
        places.insert(places.end(), sandboxesAndLogs.begin(), sandboxesAndLogs.end());
        places.push_back(data + "/xorg");
        if (withTemporary) places.push_back(temporary);
        return places;
    };
    EXPECT_EQ(CleanupCatalog::cachePlaces(home.path(), own),
              expected(homePath + "/.cache", homePath + "/.local/share", true));
    EXPECT_EQ(CleanupCatalog::cachePlaces(home.path(), moved),
              expected(homePath + "/.cache", homePath + "/.local/share", false));
    environment.set("XDG_CACHE_HOME", elsewhere / "cache");
    environment.set("XDG_DATA_HOME", elsewhere / "data");
    // Only the cache and the xorg folder move with the variables; the sandbox and session log
    // patterns remain under the home.
    EXPECT_EQ(CleanupCatalog::cachePlaces(home.path(), own),
              expected(elsewhere / "cache", elsewhere / "data", true));
    // A cache folder that leads into the home is not read at all, so it is not named either.
    ASSERT_EQ(::symlink(home.path().c_str(), (elsewhere / "toHome").c_str()), 0);
    // The link's own path lies outside the home, so comparing text would accept it; the link has
    // to be resolved to see where it leads.
    environment.set("XDG_CACHE_HOME", elsewhere / "toHome");
    // Only the first place is compared, since XDG_DATA_HOME is still moved and a full list would
    // have to reflect that too.
    EXPECT_EQ(CleanupCatalog::cachePlaces(home.path(), own).front(), homePath + "/.cache");
}

TEST_F(CatalogRulesTest, DeveloperTableHasTwentyThreeRulesAtTheirToolsLinuxPlaces) {
    const std::vector<CatalogRule> rules = CleanupCatalog::developerRules(home.path());
    // Stops the test on a wrong count, because later lines index up to position 20.
    ASSERT_EQ(rules.size(), 23u);
    EXPECT_EQ(idsOf(CleanupCatalog::rules(Section::developer, home.path())), idsOf(rules));
    const std::map<std::string, Paths> expected{
        {"xcode-deriveddata", {}},
        {"xcode-archives", {}},
        {"xcode-ios-devicesupport", {}},
        {"xcode-watchos-devicesupport", {}},
        {"xcode-previews", {}},
        {"xcode-documentation", {}},
        {"coresimulator-caches", {}},
        {"swiftpm-cache", {".cache/org.swift.swiftpm"}},
        {"cocoapods-cache", {}},
        {"carthage-cache", {}},
        {"homebrew-cache", {".cache/Homebrew"}},
        {"npm-cache", {".npm/_cacache"}},
        {"yarn-cache", {".cache/yarn"}},
        {"pnpm-store", {".local/share/pnpm/store"}},
        {"pip-cache", {".cache/pip"}},
        {"uv-cache", {".cache/uv"}},
        {"gradle-caches", {".gradle/caches"}},
        {"maven-repository", {".m2/repository"}},
        {"cargo-registry", {".cargo/registry"}},
        {"go-build", {".cache/go-build"}},
        {"go-modcache", {"go/pkg/mod"}},
        {"playwright-browsers", {".cache/ms-playwright"}},
        {"android-avd-cache", {".android/cache"}},
    };
    // Maps compare by id and ignore table order; the two lines after this pin the first and last
    // rule.
    EXPECT_EQ(rootsById(rules, home.path()), expected);
    EXPECT_EQ(rules.front().id, "xcode-deriveddata");
    EXPECT_EQ(rules.back().id, "android-avd-cache");

    std::set<std::string> review, closesXcode, xcodeOwned;
    for (const CatalogRule& rule : rules) {
        EXPECT_EQ(rule.category, CleanupCategory::developer) << rule.id;
        EXPECT_EQ(rule.minimumAgeDays, 0) << rule.id;
        EXPECT_FALSE(rule.owner.empty()) << rule.id;
        // Each developer root is offered whole, unlike the user cache folder, whose children are
        // listed one by one.
        for (const CatalogRoot& root : rule.roots) EXPECT_FALSE(root.children) << rule.id;
        if (rule.risk == Risk::review) review.insert(rule.id);
        // A rule either names exactly this one application or nothing: any other list falls into
        // the else branch and fails there.
        if (rule.closeFirst == std::vector<std::string>{"com.apple.dt.Xcode"})
            closesXcode.insert(rule.id);
        else
            EXPECT_TRUE(rule.closeFirst.empty()) << rule.id;
        if (rule.owner == "Xcode") xcodeOwned.insert(rule.id);
    }
    // Comparing whole sets catches both a missing review rule and an unexpected one.
    EXPECT_EQ(review, (std::set<std::string>{"xcode-archives", "pnpm-store", "uv-cache", "maven-repository",
                                             "go-modcache"}));
    EXPECT_EQ(xcodeOwned.size(), 6u);
    EXPECT_EQ(closesXcode.size(), 5u);
    EXPECT_FALSE(closesXcode.contains("xcode-archives"));
    // The iOS and watchOS device support rules share one reason text; 19 and 20 below are the two
    // Go caches, which share an owner.
    EXPECT_EQ(rules[2].reason, rules[3].reason);
    EXPECT_EQ(rules[19].owner, rules[20].owner);
}

TEST(CleanupCatalogRulesTest, ExcludedCacheNamesHoldTheServiceFoldersAndCachesOfUnsavedData) {
    // Bound by reference, as a copy would have another address and defeat the last check.
    const auto& names = CleanupCatalog::excludedCacheNames();
    for (const char* name :
         {"CloudKit", "com.apple.nsurlsessiond", "rclone", "kioexec", "obexd", "Pelx Clean"})
        EXPECT_TRUE(names.contains(name)) << name;
    // Matching is case-sensitive: "CloudKit" is in the set, "cloudkit" is not.
    EXPECT_FALSE(names.contains("cloudkit"));
    EXPECT_FALSE(names.contains("thumbnails"));
    // Two calls return the same object, so the set is not rebuilt for each lookup.
    EXPECT_EQ(&names, &CleanupCatalog::excludedCacheNames());
}

class CatalogLocaleTest : public ::testing::Test {
protected:
    // Not made the process's HOME, unlike in the fixture above: these tests look at texts, not at
    // paths.
    test::TempDir home;

private:
    // The bundle and locale are set through static calls and would otherwise carry over into later
    // tests; this member spans each test body.
    test::SavedLocalizer saved_;
};

TEST_F(CatalogLocaleTest, TablesFollowTheLocaleInForceWhenRead) {
    test::TempDir bundle;
    bundle.writeFile(
        "fr_CA/LC_MESSAGES/pelxclean.mo",
        test::moFile({{"Crash reports", "Rapports de plantage"},
                      {"Web cache of %@: copies of pages, images and scripts already downloaded. History, "
                       "bookmarks, passwords and cookies are stored elsewhere and are not included.",
                       "Cache Web de %@."},
                      {"Go build cache.", "Cache de compilation Go."}}));
    Localizer::setBundle(bundle.path());
    Localizer::setLocale("en_US");
    // The bundle holds no en_US folder, so the source text itself is shown.
    EXPECT_EQ(CleanupCatalog::cacheRules(home.path())[2].owner, "Crash reports");
    EXPECT_EQ(CleanupCatalog::developerRules(home.path())[19].reason, "Go build cache.");

    Localizer::setLocale("fr_CA");
    const std::vector<CatalogRule> caches = CleanupCatalog::cacheRules(home.path());
    // The same call now gives French, which a table built once and kept would not.
    EXPECT_EQ(caches[2].owner, "Rapports de plantage");
    // The translation is looked up with its %@ still in place, and the browser's name is filled in
    // afterwards. The key in the .mo file must therefore match the source text exactly.
    EXPECT_EQ(caches[4].reason, "Cache Web de Google Chrome.");
    // No entry for this name exists in the bundle, so it comes through unchanged, as "Go" does
    // below.
    EXPECT_EQ(caches[4].owner, "Google Chrome");
    EXPECT_EQ(CleanupCatalog::developerRules(home.path())[19].reason, "Cache de compilation Go.");
    EXPECT_EQ(CleanupCatalog::developerRules(home.path())[19].owner, "Go");
}

TEST_F(CatalogLocaleTest, TextsThatNameAnotherPlatformGetTheLinuxWording) {
    // Uses the project's own translations, not a bundle written by the test, so rewording a text
    // there can fail these checks.
    Localizer::setBundle(PELX_LOCALE_DIR);
    Localizer::setLocale("en_US");
    std::vector<CatalogRule> caches = CleanupCatalog::cacheRules(home.path());
    EXPECT_EQ(caches[0].reason,
              "Cache folder of an application in ~/.cache or in its sandbox, a location kept "
              "for recreatable data.");
    EXPECT_EQ(caches[1].reason, "Log file of the desktop session or of the display server.");
    EXPECT_EQ(caches[11].consequence,
              "An application that still expects this file would have to recreate it. The "
              "system clears this folder by itself over time.");
    // Position 1 is xcode-archives; only the ending is compared, the part that names the machine.
    EXPECT_TRUE(CleanupCatalog::developerRules(home.path())[1].consequence.ends_with("from this computer."));
    Localizer::setLocale("fr_CA");
    // The vector holds texts already made in English, so it has to be fetched again after the
    // switch.
    caches = CleanupCatalog::cacheRules(home.path());
    // French is checked only for the absence of the macOS folder name, which leaves translators
    // free to reword the rest.
    EXPECT_EQ(caches[0].reason.find("Library"), std::string::npos);
    EXPECT_EQ(caches[1].reason.find("Library"), std::string::npos);
}

} // namespace
} // namespace pelx
