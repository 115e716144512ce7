/*
 * Checks how files in a home's Library are tied to an application and how they become items to
 * remove. The tests lay out a temporary home, ask associatedFiles what belongs to an app, and
 * compare the location, confidence and measurement of what it finds. Others hand such files to
 * uninstallItems and check the texts, risks and order of the items. The two steps have separate
 * duties: the first only finds and ranks, while the second decides what is offered, leaving out
 * system applications.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include "Applications/AppInventory.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "Support/SavedLocalizer.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Confidence = AssociatedFile::Confidence;

// The path is made from the name and need not exist, because matching uses the name and
// identifier. Tests that need a signature, a measurement or a real bundle set them on the returned
// value.
InstalledApp app(const std::string& name, const std::string& bundleID = "com.example.tool") {
    InstalledApp a;
    a.path = "/Applications/" + name + ".app";
    a.name = name;
    a.bundleID = bundleID;
    return a;
}

// The order of this table matters: it is compared row by row, and it decides which of two equally
// large files is listed first.
TEST(AssociatedFilesTest, LibraryLocationsAndTheirSuffixes) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"Library/Application Support", {""}},
        {"Library/Caches", {""}},
        {"Library/Preferences", {".plist"}},
        {"Library/Preferences/ByHost", {".plist"}},
        {"Library/Containers", {""}},
        {"Library/Application Scripts", {""}},
        {"Library/Saved Application State", {".savedState"}},
        {"Library/HTTPStorages", {"", ".binarycookies"}},
        {"Library/WebKit", {""}},
        {"Library/Logs", {""}},
        {"Library/Cookies", {".binarycookies"}},
        {"Library/LaunchAgents", {".plist"}},
    };
    const auto& rows = AppInventory::locations();
    // Stops the test on a different row count, so the indexing below stays within both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].dir, expected[i].first);
        EXPECT_EQ(rows[i].suffixes, expected[i].second);
    }
    // A stem is the name without one matching suffix, compared with case. Row 7 lists "" before
    // ".binarycookies", yet "a.binarycookies" still gives "a", so the empty suffix must not win by
    // coming first. Only one suffix goes: "a.plist.plist" gives "a.plist".
    const LibraryLocation http = rows[7];
    EXPECT_EQ(http.stem("a.binarycookies"), "a");
    EXPECT_EQ(http.stem("a.BinaryCookies"), "a.BinaryCookies");
    EXPECT_EQ(rows[2].stem("a.plist.plist"), "a.plist");
    EXPECT_EQ(rows[0].stem("a.plist"), "a.plist");
}

TEST(AssociatedFilesTest, ConfidenceTitlesAndValues) {
    EXPECT_EQ(title(Confidence::nameMatch), "Name match only");
    EXPECT_EQ(title(Confidence::sharedGroup), "Shared by the developer's apps");
    EXPECT_EQ(title(Confidence::identifier), "Matches the application identifier");
    // Each value must survive the trip to its number and back; numbers just outside the range,
    // such as 3 and -1 below, give no value.
    for (const Confidence c : allConfidences) EXPECT_EQ(confidenceFromRawValue(static_cast<int>(c)), c);
    {
        const test::SavedLocalizer saved;
        // The title follows the locale in force at the call, so the value that read in English
        // above now reads in French.
        Localizer::setLocale("fr_CA");
        EXPECT_EQ(title(Confidence::nameMatch), "Correspondance par nom seulement");
    }
    EXPECT_FALSE(confidenceFromRawValue(3));
    EXPECT_FALSE(confidenceFromRawValue(-1));
    // The order runs from the weakest evidence to the strongest, so confidences can be compared
    // directly.
    EXPECT_LT(Confidence::nameMatch, Confidence::sharedGroup);
    EXPECT_LT(Confidence::sharedGroup, Confidence::identifier);
}

TEST(AssociatedFilesTest, EntriesMatchByIdentifierOrByName) {
    struct Case {
        const char* dir;
        const char* entry;
        const char* appName;
        std::optional<Confidence> expected;
    };
    // An identifier matches a whole stem, with case. In Caches and ByHost it may also be followed
    // by a dot and more: "com.example.tool.agent" matches in Caches, "com.example.tools" does not,
    // and Application Support takes the whole name only. A name match needs the exact name, at
    // least four characters as a reader counts them, and a folder such as Application Support,
    // Caches or Logs; in Preferences or Containers the name alone is not enough.
    const Case cases[] = {
        {"Library/Application Support", "com.example.tool", "Tool", Confidence::identifier},
        {"Library/Application Support", "com.example.tool.agent", "Tool", std::nullopt},
        {"Library/Caches", "com.example.tool.agent", "Tool", Confidence::identifier},
        {"Library/Caches", "com.example.tools", "Tool", std::nullopt},
        {"Library/Preferences", "com.example.tool.plist", "Tool", Confidence::identifier},
        {"Library/Preferences", "com.example.toolbox.plist", "Tool", std::nullopt},
        {"Library/Preferences", "Com.Example.Tool.plist", "Tool", std::nullopt},
        {"Library/Preferences/ByHost", "com.example.tool.0A1B.plist", "Tool", Confidence::identifier},
        {"Library/Containers", "com.example.tool", "Tool", Confidence::identifier},
        {"Library/Saved Application State", "com.example.tool.savedState", "Tool", Confidence::identifier},
        {"Library/HTTPStorages", "com.example.tool", "Tool", Confidence::identifier},
        {"Library/HTTPStorages", "com.example.tool.binarycookies", "Tool", Confidence::identifier},
        {"Library/Cookies", "com.example.tool.binarycookies", "Tool", Confidence::identifier},
        {"Library/LaunchAgents", "com.example.tool.plist", "Tool", Confidence::identifier},
        {"Library/Application Support", "Tex", "Tex", std::nullopt},
        {"Library/Application Support", "Text", "Text", Confidence::nameMatch},
        {"Library/Application Support", "text", "Text", std::nullopt},
        {"Library/Caches", "Text", "Text", Confidence::nameMatch},
        {"Library/Logs", "Text", "Text", Confidence::nameMatch},
        {"Library/Preferences", "Text", "Text", std::nullopt},
        {"Library/Containers", "Text", "Text", std::nullopt},
        {"Library/Application Support", "Café", "Café", Confidence::nameMatch},  // 4 characters, 5 bytes
        {"Library/Application Support", "日本語", "日本語", std::nullopt},       // 3 characters, 9 bytes
        {"Library/Application Support", "Te\u0308x", "Te\u0308x", std::nullopt}, // 3 characters, 4 scalars
    };
    for (const Case& c : cases) {
        // A new home for each case leaves its entry as the only candidate, so the result holds
        // either one file or none.
        test::TempDir home;
        home.writeFile(std::string(c.dir) + "/" + c.entry, "data");
        const auto files = AppInventory::associatedFiles(app(c.appName), home.path());
        const std::string what = std::string(c.dir) + "/" + c.entry;
        // Must be an ASSERT: the checks below read files[0], which does not exist when an expected
        // match is missing.
        ASSERT_EQ(files.size(), c.expected ? 1u : 0u) << what;
        if (!c.expected) continue;
        EXPECT_EQ(files[0].confidence, *c.expected) << what;
        EXPECT_EQ(files[0].path, home.path() + "/" + what);
        EXPECT_EQ(files[0].location, c.dir);
        EXPECT_EQ(files[0].measurement, *Measure::item(files[0].path));
    }
}

TEST(AssociatedFilesTest, SharedGroupContainersNeedTheTeamIdentifier) {
    test::TempDir home;
    // For team "T1" a name must start with "T1." to match. "T1" lacks the dot, "XT1.group" has the
    // team in the wrong place, and "T2.com.example.shared" belongs to another team.
    for (const char* name : {"T1.com.example.shared", "T1", "T2.com.example.shared", "XT1.group"})
        home.makeDir(std::string("Library/Group Containers/") + name);
    InstalledApp tool = app("Tool");
    EXPECT_TRUE(AppInventory::associatedFiles(tool, home.path()).empty()); // no signature yet

    // A signature may carry no team. An empty team must match nothing, since an empty prefix would
    // fit every container's name.
    tool.signature = SignatureInfo{SignatureInfo::Kind::developerID, "", "Developer ID Application: V", true};
    EXPECT_TRUE(AppInventory::associatedFiles(tool, home.path()).empty()); // empty team

    tool.signature->teamID = "T1";
    const auto files = AppInventory::associatedFiles(tool, home.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, home.path() + "/Library/Group Containers/T1.com.example.shared");
    EXPECT_EQ(files[0].location, "Library/Group Containers");
    EXPECT_EQ(files[0].confidence, Confidence::sharedGroup);
}

// Uninstalling must not reach through a linked Library folder into another place.
// The identifier comes from the bundle: a bare "com" must not claim every vendor's files as its own.
TEST(AssociatedFilesTest, AnIdentifierWithoutTwoNamesMatchesOnlyWholeNames) {
    struct Case {
        const char* bundleID;
        std::vector<std::string> expected; ///< entry names in Library/Caches that match
    };
    // Entries that extend an identifier count only if it has at least two names, none of them
    // empty. "com.x" therefore also takes "com.x.y", while "com" takes just itself; with a plain
    // prefix rule it would claim "com.other.tool" as well. "com..x" has an empty name in the
    // middle and is matched whole too.
    const Case cases[] = {
        {"com", {"com"}},
        {"com.", {"com."}},
        {".com", {".com"}},
        {"com..x", {"com..x"}},
        {"com.x", {"com.x", "com.x.y"}},
    };
    for (const Case& c : cases) {
        test::TempDir home;
        for (const char* name : {"com", "com.", ".com", "com..x", "com.x", "com.x.y", "com.other.tool"})
            home.writeFile(std::string("Library/Caches/") + name + "/data", "x");
        std::vector<std::string> names;
        // No entry is called "Ab", so every match here comes from the identifier.
        for (const AssociatedFile& file : AppInventory::associatedFiles(app("Ab", c.bundleID), home.path()))
            names.push_back(file.path.substr(file.path.rfind('/') + 1));
        // Results come ordered by size, which is not the point here; sorting makes the comparison
        // depend on the names alone.
        std::ranges::sort(names);
        EXPECT_EQ(names, c.expected) << c.bundleID;
    }
}

TEST(AssociatedFilesTest, NothingIsFoundThroughALinkedLibraryFolder) {
    // Long enough a name, an identifier and a team: the app could match in all three ways, so an
    // empty result cannot come from a missing criterion.
    InstalledApp signedApp = app("Toolmaker");
    signedApp.signature = SignatureInfo{};
    signedApp.signature->teamID = "TEAM123";
    for (const char* link : {"Library", "Library/Caches", "Library/Group Containers"}) {
        test::TempDir home;
        // The target holds matches for whichever folder is linked: the first two lines serve a
        // linked Caches, the third a linked Group Containers, and the Caches subfolder a linked
        // Library.
        home.writeFile("elsewhere/com.example.tool/data", "x");
        home.writeFile("elsewhere/Toolmaker/data", "x");
        home.writeFile("elsewhere/TEAM123.shared/data", "x");
        home.writeFile("elsewhere/Caches/com.example.tool/data", "x");
        const std::string linkPath = home.path() + "/" + link;
        // A nested link needs a real Library around it, while the link named Library needs that
        // name still free.
        if (std::string(link) != "Library") home.makeDir("Library");
        ASSERT_EQ(::symlink((home.path() + "/elsewhere").c_str(), linkPath.c_str()), 0) << link;
        EXPECT_TRUE(AppInventory::associatedFiles(signedApp, home.path()).empty()) << link;
    }
    // The counterpart with real folders: the same app finds both entries, which shows that the
    // links caused the empty results above.
    test::TempDir home;
    home.writeFile("Library/Caches/com.example.tool/data", "x");
    home.writeFile("Library/Group Containers/TEAM123.shared/data", "x");
    EXPECT_EQ(AppInventory::associatedFiles(signedApp, home.path()).size(), 2u);
}

TEST(AssociatedFilesTest, LargestFirstAndEqualSizesInTheOrderFound) {
    test::TempDir home;
    // Written in a different order from the one expected: Preferences comes first here, but Caches
    // stands earlier in the table of locations and must win the tie.
    home.writeFile("Library/Preferences/com.example.tool.plist", "p");
    home.writeFile("Library/Caches/com.example.tool", "c");
    home.writeFile("Library/Logs/com.example.tool/big.log", std::string(200000, 'x'));
    home.makeDir("Library/Group Containers/T1.shared");
    InstalledApp tool = app("Tool");
    tool.signature = SignatureInfo{SignatureInfo::Kind::developerID, "T1", std::nullopt, true};
    const auto files = AppInventory::associatedFiles(tool, home.path());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].location, "Library/Logs");
    EXPECT_EQ(files[1].location, "Library/Caches");
    EXPECT_EQ(files[2].location, "Library/Preferences");
    EXPECT_EQ(files[3].location, "Library/Group Containers"); // an empty folder allocates nothing
    EXPECT_GE(files[0].measurement.allocated, files[1].measurement.allocated);
    // The tie is a premise of the order checked above: if the two one-byte files took different
    // space, size and not location would have placed them.
    EXPECT_EQ(files[1].measurement.allocated, files[2].measurement.allocated);
}

TEST(AssociatedFilesTest, UninstallItemsForBundleAndFiles) {
    test::TempDir dir;
    dir.writeFile("Tool.app/Contents/Info.plist", "x");
    InstalledApp tool = app("Tool");
    // Points at a real bundle, because an app without a measurement is measured while its items
    // are made.
    tool.path = dir / "Tool.app";
    Measurement fileSize;
    fileSize.allocated = 4096;
    // These paths do not exist, so the 4096 bytes expected in the items can only be the
    // measurement passed in, not a new one.
    const std::vector<AssociatedFile> files{
        {"/h/Library/Caches/com.example.tool", "Library/Caches", Confidence::identifier, fileSize},
        {"/h/Library/Logs/Tool", "Library/Logs", Confidence::nameMatch, fileSize},
        {"/h/Library/Group Containers/T1.x", "Library/Group Containers", Confidence::sharedGroup, fileSize},
    };
    const auto items = AppInventory::uninstallItems(tool, files);
    ASSERT_EQ(items.size(), 4u);

    const CleanupItem& bundle = items[0];
    EXPECT_EQ(bundle.path, tool.path);
    EXPECT_EQ(bundle.category, CleanupCategory::application);
    EXPECT_EQ(bundle.risk, Risk::review);
    EXPECT_EQ(bundle.reason, "Application bundle of Tool (com.example.tool).");
    EXPECT_EQ(bundle.consequence, "The application is no longer installed. Your documents are not touched.");
    EXPECT_EQ(bundle.measurement, *Measure::item(tool.path)); // measured now: the app had none
    EXPECT_EQ(bundle.owner, "Tool");
    EXPECT_EQ(bundle.regeneration, "Reinstall from its original source");
    EXPECT_EQ(bundle.closeFirst, std::vector<std::string>{"com.example.tool"});
    EXPECT_FALSE(bundle.verifyAgainst || bundle.confidenceNote);

    // Only a match by identifier keeps the lower risk; a match by name or by shared group is rated
    // high, as the file may belong to something else.
    const Risk risks[] = {Risk::review, Risk::high, Risk::high};
    for (size_t i = 0; i < files.size(); ++i) {
        // The bundle takes index 0, so file i is found at i + 1, in the order the files were
        // given.
        const CleanupItem& item = items[i + 1];
        EXPECT_EQ(item.path, files[i].path);
        EXPECT_EQ(item.category, CleanupCategory::appSupportFile);
        EXPECT_EQ(item.risk, risks[i]);
        EXPECT_EQ(item.reason, "Found in " + files[i].location + " for Tool.");
        EXPECT_EQ(item.consequence, "Settings and local data of the application stored here are lost. A "
                                    "later reinstall starts fresh.");
        EXPECT_EQ(item.measurement, fileSize);
        EXPECT_EQ(item.owner, "Tool");
        EXPECT_EQ(item.regeneration, "Not regenerated");
        EXPECT_EQ(item.closeFirst, std::vector<std::string>{"com.example.tool"});
        EXPECT_FALSE(item.verifyAgainst);
        EXPECT_EQ(item.confidenceNote, title(files[i].confidence));
    }

    // A measurement the app already has is used as it is: 123 is kept although the bundle exists
    // and could be measured again.
    Measurement known;
    known.allocated = 123;
    tool.measurement = known;
    EXPECT_EQ(AppInventory::uninstallItems(tool, {})[0].measurement, known);
}

/// An application's own items say what they are here, with its name and identifier; what goes
/// with removing them is the same for all.
TEST(AssociatedFilesTest, EachApplicationItemSaysWhatItIs) {
    test::TempDir dir;
    dir.makeDir("Tool.app/Contents");
    const std::string image = dir.writeFile("Applications/Notes.AppImage", "image");
    const std::string entry = dir.writeFile("applications/notes.desktop", "[Desktop Entry]");
    dir.writeFile("opt/Tool/tool", "program");
    struct Case {
        AppSource source;
        std::string path;
        std::string companion;
        std::vector<std::string> reasons;
    };
    // The first item describes the path, the second the companion, and an empty companion adds
    // none. For a menu entry the companion's text depends on what lies there: the folder opt/Tool
    // is a program folder, the file Notes.AppImage an AppImage.
    const Case cases[] = {
        {AppSource::bundle, dir / "Tool.app", "", {"Application bundle of Tool (com.example.tool)."}},
        {AppSource::appImage,
         image,
         entry,
         {"AppImage of Tool (com.example.tool).", "Menu entry of Tool (com.example.tool)."}},
        {AppSource::desktopEntry,
         entry,
         dir / "opt/Tool",
         {"Menu entry of Tool (com.example.tool).", "Program folder of Tool (com.example.tool)."}},
        {AppSource::desktopEntry,
         entry,
         image,
         {"Menu entry of Tool (com.example.tool).", "AppImage of Tool (com.example.tool)."}},
    };
    for (const Case& c : cases) {
        InstalledApp tool = app("Tool");
        tool.source = c.source;
        tool.path = c.path;
        tool.companion = c.companion;
        std::vector<std::string> reasons;
        for (const CleanupItem& item : AppInventory::uninstallItems(tool, {})) {
            reasons.push_back(item.reason);
            EXPECT_EQ(item.consequence,
                      "The application is no longer installed. Your documents are not touched.");
        }
        // Comparing whole lists checks the number of items and their order along with the texts.
        EXPECT_EQ(reasons, c.reasons) << c.path;
    }
}

TEST(AssociatedFilesTest, SystemAppsAndUnmeasurableBundles) {
    const AssociatedFile file{"/h/Library/Caches/x", "Library/Caches", Confidence::identifier, {}};
    InstalledApp system = app("Tool");
    system.path = "/System/Applications/Tool.app";
    system.isSystem = true;
    // The file is passed in as well, to show that a system application yields no items at all, not
    // just none for its bundle.
    EXPECT_TRUE(AppInventory::uninstallItems(system, {file}).empty());

    // A bundle that cannot be measured gets no item, but the files it left behind are still
    // offered, so the list then starts with a file.
    InstalledApp gone = app("Gone");
    gone.path = "/nonexistent/Gone.app";
    const auto items = AppInventory::uninstallItems(gone, {file});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, file.path);
}

TEST(AssociatedFilesTest, SystemApplicationsGetNoAssociatedFilesFromUninstall) {
    test::TempDir home;
    home.writeFile("Library/Caches/com.apple.tool", "c");
    InstalledApp system = app("Tool", "com.apple.tool");
    system.isSystem = true;
    system.path = "/System/Applications/Tool.app";
    // Finding does not look at isSystem; the refusal lies in uninstallItems. Code that removes
    // files straight from this list would bypass it.
    const auto files = AppInventory::associatedFiles(system, home.path());
    EXPECT_EQ(files.size(), 1u); // found, but never offered for removal:
    EXPECT_TRUE(AppInventory::uninstallItems(system, files).empty());
}

} // namespace
} // namespace pelx
