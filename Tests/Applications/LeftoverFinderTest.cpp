/*
 * Writes files under a temporary home's Library folders, runs LeftoverFinder::find over it and
 * compares the entries proposed as leftovers with those expected. Each search gets the installed
 * applications, a minimum size and a resolver, a callback that may still claim an identifier the
 * installed list does not. An entry is proposed only if its name looks like an identifier and
 * neither the list nor the resolver claims it. The files must be in place before find is called,
 * since it reads the disk. The first two tests check the naming rules and the last one the cleanup
 * item made from a leftover, all without a disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Applications/LeftoverFinder.h"
#include "Base/Utf8.h"
#include "StorageAccounting/Measure.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Sets nothing but the identifier, so whatever these applications claim in a test, they claim by
// bundleID alone.
std::vector<InstalledApp> installed(std::initializer_list<const char*> bundleIDs) {
    std::vector<InstalledApp> apps;
    for (const char* id : bundleIDs) {
        InstalledApp app;
        app.bundleID = id;
        apps.push_back(app);
    }
    return apps;
}

// Claims nothing, which leaves the decision to the name rules and the installed list.
const LeftoverFinder::Resolver answersNo = [](const std::string&) { return false; };

// Keeps order and duplicates, so comparing its result also checks the sorting and that two entries
// sharing one identifier both appear.
std::vector<std::string> identifiers(const std::vector<Leftover>& leftovers) {
    std::vector<std::string> out;
    for (const Leftover& l : leftovers) out.push_back(l.identifier);
    return out;
}

TEST(LeftoverFinderTest, PrefixTable) {
    // Stops the test on a mismatch, since the indexed reads below need a table of at least five
    // entries.
    ASSERT_EQ(LeftoverFinder::prefixes.size(), 29u);
    EXPECT_EQ(LeftoverFinder::prefixes.front(), "com.");
    EXPECT_EQ(LeftoverFinder::prefixes[4], "app.");
    EXPECT_EQ(LeftoverFinder::prefixes.back(), "company.");
    for (const std::string_view prefix : LeftoverFinder::prefixes) {
        // The closing dot makes a prefix match a whole first piece: "comp.vendor.tool" does not
        // start with "com.".
        EXPECT_TRUE(prefix.ends_with('.'));
        EXPECT_EQ(lowercased(prefix), prefix);
    }
}

TEST(LeftoverFinderTest, WhatLooksLikeAnIdentifier) {
    // A name needs a listed prefix, three pieces and no space. Empty pieces do not count:
    // "com..vendor" has two and is refused, while "com.vendor..tool" still has three and passes. A
    // leading dot matches no prefix.
    const std::pair<const char*, bool> cases[] = {
        {"com.vendor.tool", true},
        {"Org.Vendor.Tool", true},
        {"company.vendor.tool", true},
        {"com.vendor", false},
        {"com..vendor", false},
        {"com.vendor..tool", true},
        {"com.vendor.My Tool", false},
        {"local.vendor.tool", false},
        {"comp.vendor.tool", false},
        {".com.vendor.tool", false},
        {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LeftoverFinder::looksLikeIdentifier(name), expected) << name;
}

TEST(LeftoverFinderTest, KnownIdentifiersAreNotLeftovers) {
    struct Case {
        const char* entry; // in Library/Caches
        std::vector<InstalledApp> apps;
        bool leftover;
    };
    // An application claims its own identifier, longer and shorter forms of it, and whatever
    // shares its first two pieces, without regard to case, even for "ë" and "Ë". So
    // com.vendor.tool covers com.vendor.other.thing but neither com.vendor2.tool nor
    // org.vendor.tool. Names under com.apple are refused with no application installed.
    const Case cases[] = {
        {"com.apple.Safari", {}, false},
        {"Com.Apple.Something", {}, false},
        {"com.vendor.tool", installed({"com.vendor.tool"}), false},
        {"com.vendor.tool", installed({"COM.Vendor.TOOL"}), false},
        {"com.vendor.tool", installed({"Com.Vendor.Tool.Pro"}), false},
        {"org.Vendor.Tool.Helper", installed({"ORG.VENDOR.TOOL"}), false},
        {"com.v\u00EBndor.tool", installed({"com.V\u00CBNDOR.app"}), false},
        {"COM.Vendor.Tool", installed({"com.vendor.tool"}), false},
        {"com.vendor.tool.extra", installed({"com.vendor.tool"}), false},
        {"com.vendor.other.thing", installed({"com.vendor.tool"}), false},
        {"com.vendor.tool", installed({"com.vendor.tool.pro"}), false},
        {"com.vendor2.tool", installed({"com.vendor.tool"}), true},
        {"com.vendor.tool", installed({"org.vendor.tool"}), true},
        {"com.vendor.tool", {}, true},
        {"com.vendor", {}, false},
        {"local.vendor.tool", {}, false},
    };
    for (const Case& c : cases) {
        // A new home for each case holds one entry, so the count found can only be 0 or 1.
        test::TempDir home;
        home.writeFile(std::string("Library/Caches/") + c.entry, "data");
        const auto found = LeftoverFinder::find(c.apps, home.path(), 0, answersNo);
        EXPECT_EQ(found.size(), c.leftover ? 1u : 0u) << c.entry;
    }
}

// A Library folder reached through a symbolic link holds another place's entries; none of them
// is offered for removal, while the same entries in a real folder are.
TEST(LeftoverFinderTest, NothingIsFoundThroughALinkedLibraryFolder) {
    struct Case {
        const char* link; ///< relative to the home; points at "elsewhere"
        const char* real; ///< where the entry is written, relative to the home
    };
    const Case cases[] = {
        {"Library", "elsewhere/Caches/com.vendor.tool"},
        {"Library/Caches", "elsewhere/com.vendor.tool"},
        {"Library/Preferences", "elsewhere/com.vendor.tool.plist"},
    };
    for (const Case& c : cases) {
        test::TempDir home;
        home.writeFile(c.real, "data");
        const std::string link = home.path() + "/" + c.link;
        // For "Library/Caches" the folder "Library" must exist before the link can be made in it.
        // For "Library" the parent is the home itself, and taking the substring past its end would
        // throw.
        if (const std::string parent = link.substr(0, link.rfind('/')); parent != home.path())
            home.makeDir(parent.substr(home.path().size() + 1));
        ASSERT_EQ(::symlink((home.path() + "/elsewhere").c_str(), link.c_str()), 0) << c.link;
        EXPECT_TRUE(LeftoverFinder::find({}, home.path(), 0, answersNo).empty()) << c.link;
    }
    test::TempDir home;
    // Shows that the empty results above come from the link, as a finder returning nothing at all
    // would pass the loop too.
    home.writeFile("Library/Caches/com.vendor.tool", "data");
    EXPECT_EQ(identifiers(LeftoverFinder::find({}, home.path(), 0, answersNo)),
              std::vector<std::string>{"com.vendor.tool"});
}

TEST(LeftoverFinderTest, ResolverIsAskedDownToThreePieces) {
    test::TempDir home;
    home.writeFile("Library/Caches/com.vendor.tool.extra", "data");
    std::vector<std::string> asked;
    const auto found = LeftoverFinder::find({}, home.path(), 0, [&](const std::string& id) {
        asked.push_back(id);
        return false;
    });
    // The last piece is dropped after each refusal, from four pieces to three. "com.vendor" is not
    // asked about, since a bare vendor name identifies no application.
    EXPECT_EQ(asked, (std::vector<std::string>{"com.vendor.tool.extra", "com.vendor.tool"}));
    EXPECT_EQ(found.size(), 1u);

    asked.clear();
    // A claim on the shorter com.vendor.tool also covers the entry com.vendor.tool.extra.
    const auto claimed = LeftoverFinder::find({}, home.path(), 0, [&](const std::string& id) {
        asked.push_back(id);
        return id == "com.vendor.tool";
    });
    EXPECT_TRUE(claimed.empty());

    // Asked in the case found on disk; installed identifiers never reach the resolver.
    test::TempDir other;
    // The resolver gets the name without ".plist", while the leftover's path keeps the suffix
    // because it must name the real file.
    other.writeFile("Library/Preferences/Org.Vendor.Tool.plist", "data");
    other.writeFile("Library/Preferences/com.known.tool.plist", "data");
    asked.clear();
    const auto mixed =
        LeftoverFinder::find(installed({"com.known.tool"}), other.path(), 0, [&](const std::string& id) {
            asked.push_back(id);
            return false;
        });
    EXPECT_EQ(asked, std::vector<std::string>{"Org.Vendor.Tool"});
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].identifier, "Org.Vendor.Tool");
    EXPECT_EQ(mixed[0].location, "Library/Preferences");
    EXPECT_EQ(mixed[0].path, other.path() + "/Library/Preferences/Org.Vendor.Tool.plist");
}

TEST(LeftoverFinderTest, MinimumSizeIsInclusive) {
    test::TempDir home;
    const std::string path = home.writeFile("Library/Caches/com.vendor.tool", std::string(5000, 'x'));
    // The limit applies to allocated space, which depends on the file system's block size and may
    // differ from the 5000 bytes written, so it is measured rather than assumed.
    const int64_t allocated = Measure::item(path)->allocated;
    ASSERT_GT(allocated, 0);
    // A limit equal to the allocated size keeps the entry, and one byte more drops it.
    EXPECT_EQ(LeftoverFinder::find({}, home.path(), allocated, answersNo).size(), 1u);
    EXPECT_TRUE(LeftoverFinder::find({}, home.path(), allocated + 1, answersNo).empty());
}

TEST(LeftoverFinderTest, SearchedRowsOrderAndSuffixes) {
    test::TempDir home;
    // This agent and the ByHost preference below are expected to stay out of the result: nine
    // entries are written and seven found.
    home.writeFile("Library/LaunchAgents/com.vendor.agent.plist", "data");
    home.writeFile("Library/Preferences/ByHost/com.vendor.host.0A1B.plist", "data");
    home.writeFile("Library/HTTPStorages/com.vendor.web/data", "data");
    // Without its suffix this has the same identifier as the folder beside it, so both are listed
    // under com.vendor.web and only their paths tell them apart.
    home.writeFile("Library/HTTPStorages/com.vendor.web.binarycookies", "data");
    home.writeFile("Library/Caches/com.vendor.b", "data");
    home.writeFile("Library/Caches/com.vendor.a", "data");
    home.writeFile("Library/Caches/com.vendor.Z", "data");
    home.writeFile("Library/Application Support/com.vendor.big/blob", std::string(100000, 'x'));
    home.writeFile("Library/Saved Application State/com.vendor.state.savedState/window", "data");
    const auto found = LeftoverFinder::find({}, home.path(), 0, answersNo);
    // The entry of 100000 bytes comes first. The small ones follow by identifier in byte order,
    // which puts "Z" before "a", and the two equal identifiers by path.
    EXPECT_EQ(identifiers(found),
              (std::vector<std::string>{"com.vendor.big", "com.vendor.Z", "com.vendor.a", "com.vendor.b",
                                        "com.vendor.state", "com.vendor.web", "com.vendor.web"}));
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found[5].path, home.path() + "/Library/HTTPStorages/com.vendor.web");
    EXPECT_EQ(found[6].path, home.path() + "/Library/HTTPStorages/com.vendor.web.binarycookies");
    EXPECT_EQ(found[4].location, "Library/Saved Application State");
    // A home that does not exist gives an empty result, not an error.
    EXPECT_TRUE(LeftoverFinder::find({}, home.path() + "/missing", 0, answersNo).empty());
}

TEST(LeftoverFinderTest, CleanupItemOfALeftover) {
    Measurement size;
    size.allocated = 20000;
    // Built by hand with a path the test never creates, so the item's values have to come from the
    // leftover's own fields.
    const Leftover leftover{"/h/Library/Caches/com.vendor.tool", "com.vendor.tool", "Library/Caches", size};
    const CleanupItem item = leftover.cleanupItem();
    EXPECT_EQ(item.path, leftover.path);
    EXPECT_EQ(item.category, CleanupCategory::leftover);
    EXPECT_EQ(item.risk, Risk::review);
    EXPECT_EQ(item.reason,
              "Named after the identifier “com.vendor.tool”, and no installed application with that "
              "identifier was found.");
    EXPECT_EQ(item.consequence, "If the application is installed somewhere Pelx Clean did not look, or is a "
                                "command-line tool, it loses these settings or data.");
    EXPECT_EQ(item.measurement, size);
    EXPECT_EQ(item.owner, "com.vendor.tool");
    EXPECT_EQ(item.regeneration, "Not regenerated");
    EXPECT_TRUE(item.closeFirst.empty());
    EXPECT_FALSE(item.verifyAgainst);
    EXPECT_EQ(item.confidenceNote, "Inferred from the name only. Not proof that the item is orphaned.");
}

} // namespace
} // namespace pelx
