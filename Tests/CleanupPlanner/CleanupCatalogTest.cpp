#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "CleanupPlanner/CleanupCatalog.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"
#include "Support/MoFile.h"
#include "Support/SavedLocalizer.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using CleanupCatalog::Section;

std::vector<std::string> idsOf(const std::vector<CatalogRule>& rules) {
    std::vector<std::string> ids;
    for (const CatalogRule& rule : rules) ids.push_back(rule.id);
    return ids;
}

TEST(CleanupCatalogRulesTest, CacheTableHasTwelveRulesInOrder) {
    const std::vector<CatalogRule> rules = CleanupCatalog::cacheRules();
    EXPECT_EQ(idsOf(rules),
              (std::vector<std::string>{"user-caches", "user-logs", "crash-reports", "browser-safari",
                                        "browser-chrome", "browser-firefox", "browser-edge", "browser-brave",
                                        "browser-arc", "browser-opera", "browser-vivaldi", "tmp-user"}));
    EXPECT_EQ(idsOf(CleanupCatalog::rules(Section::caches)), idsOf(rules));

    const CatalogRule& chrome = rules[4];
    EXPECT_EQ(chrome.owner, "Google Chrome");
    EXPECT_EQ(chrome.path, "Library/Caches/Google/Chrome");
    EXPECT_EQ(chrome.category, CleanupCategory::browserCache);
    EXPECT_EQ(chrome.closeFirst, std::vector<std::string>{"com.google.Chrome"});
    EXPECT_EQ(chrome.reason,
              "Web cache of Google Chrome: copies of pages, images and scripts already downloaded. "
              "History, bookmarks, passwords and cookies are stored elsewhere and are not included.");
    EXPECT_EQ(rules[0].owner, "");
    EXPECT_TRUE(rules[0].children);
    EXPECT_EQ(rules[2].owner, "Crash reports");
    EXPECT_FALSE(rules[2].children);

    // The temporary-items rule is the only one with review risk, an age limit or an absolute path.
    for (const CatalogRule& rule : rules) {
        const bool isTemporary = rule.id == "tmp-user";
        EXPECT_EQ(rule.risk == Risk::review, isTemporary) << rule.id;
        EXPECT_EQ(rule.minimumAgeDays != 0, isTemporary) << rule.id;
        EXPECT_EQ(rule.path.starts_with('/'), isTemporary) << rule.id;
        EXPECT_TRUE(rule.regeneration.has_value()) << rule.id;
    }
    EXPECT_EQ(rules.back().path, platform::temporaryDirectory());
    EXPECT_EQ(rules.back().minimumAgeDays, 7);
    EXPECT_EQ(rules.back().owner, "Temporary items");
    EXPECT_EQ(rules.back().category, CleanupCategory::temporary);
}

TEST(CleanupCatalogRulesTest, DeveloperTableHasTwentyThreeHomeRelativeRules) {
    const std::vector<CatalogRule> rules = CleanupCatalog::developerRules();
    ASSERT_EQ(rules.size(), 23u);
    EXPECT_EQ(idsOf(CleanupCatalog::rules(Section::developer)), idsOf(rules));
    EXPECT_EQ(rules.front().id, "xcode-deriveddata");
    EXPECT_EQ(rules.back().id, "android-avd-cache");
    const std::vector<std::string> ids = idsOf(rules);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());

    std::set<std::string> review, children, closesXcode, xcodeOwned;
    for (const CatalogRule& rule : rules) {
        EXPECT_EQ(rule.category, CleanupCategory::developer) << rule.id;
        EXPECT_EQ(rule.minimumAgeDays, 0) << rule.id;
        EXPECT_FALSE(rule.path.starts_with('/')) << rule.id;
        EXPECT_FALSE(rule.owner.empty()) << rule.id;
        if (rule.risk == Risk::review) review.insert(rule.id);
        if (rule.children) children.insert(rule.id);
        if (rule.closeFirst == std::vector<std::string>{"com.apple.dt.Xcode"})
            closesXcode.insert(rule.id);
        else
            EXPECT_TRUE(rule.closeFirst.empty()) << rule.id;
        if (rule.owner == "Xcode") xcodeOwned.insert(rule.id);
    }
    EXPECT_EQ(review, (std::set<std::string>{"xcode-archives", "pnpm-store", "uv-cache", "maven-repository",
                                             "go-modcache"}));
    EXPECT_EQ(children, (std::set<std::string>{"xcode-deriveddata", "xcode-archives",
                                               "xcode-ios-devicesupport", "xcode-watchos-devicesupport"}));
    EXPECT_EQ(xcodeOwned.size(), 6u);
    EXPECT_EQ(closesXcode.size(), 5u);
    EXPECT_FALSE(closesXcode.contains("xcode-archives"));
    EXPECT_EQ(rules[2].reason, rules[3].reason);
    EXPECT_EQ(rules[2].consequence, rules[3].consequence);
    EXPECT_EQ(rules[2].regeneration, rules[3].regeneration);
    EXPECT_EQ(rules[19].owner, rules[20].owner);
}

TEST(CleanupCatalogRulesTest, ExcludedCacheNamesAreTheSixteenServiceFolders) {
    const auto& names = CleanupCatalog::excludedCacheNames();
    EXPECT_EQ(names.size(), 16u);
    EXPECT_TRUE(names.contains("CloudKit"));
    EXPECT_TRUE(names.contains("com.apple.nsurlsessiond"));
    EXPECT_FALSE(names.contains("cloudkit"));
    EXPECT_EQ(&names, &CleanupCatalog::excludedCacheNames());
}

class CatalogLocaleTest : public ::testing::Test {
private:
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
    EXPECT_EQ(CleanupCatalog::cacheRules()[2].owner, "Crash reports");
    EXPECT_EQ(CleanupCatalog::developerRules()[19].reason, "Go build cache.");

    Localizer::setLocale("fr_CA");
    const std::vector<CatalogRule> caches = CleanupCatalog::cacheRules();
    EXPECT_EQ(caches[2].owner, "Rapports de plantage");
    EXPECT_EQ(caches[4].reason, "Cache Web de Google Chrome.");
    EXPECT_EQ(caches[4].owner, "Google Chrome");
    EXPECT_EQ(CleanupCatalog::developerRules()[19].reason, "Cache de compilation Go.");
    EXPECT_EQ(CleanupCatalog::developerRules()[19].owner, "Go");
}

TEST_F(CatalogLocaleTest, EnglishTextsThatNameAnotherPlatformGetTheLinuxWording) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    Localizer::setLocale("en_US");
    const std::vector<CatalogRule> caches = CleanupCatalog::cacheRules();
    EXPECT_EQ(caches[0].reason,
              "Cache folder of an application in ~/Library/Caches, a location kept for recreatable data.");
    EXPECT_EQ(caches[11].consequence,
              "An application that still expects this file would have to recreate it. The "
              "system clears this folder by itself over time.");
    EXPECT_TRUE(CleanupCatalog::developerRules()[1].consequence.ends_with("from this computer."));
}

} // namespace
} // namespace pelx
