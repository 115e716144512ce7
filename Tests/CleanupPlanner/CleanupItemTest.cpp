/*
 * Pins the small value types that a cleanup plan is built from: risks, categories and items. The
 * tests write no files and share no state; each builds its own values. An item is identified by
 * its path alone but compared by its full contents, so two records of one path can share an id and
 * still differ.
 */
#include <gtest/gtest.h>

#include "CleanupPlanner/CleanupCategory.h"
#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/Risk.h"

namespace pelx {
namespace {

TEST(RiskTest, OrdersByRawValueAndHasEnglishTitles) {
    EXPECT_LT(Risk::low, Risk::review);
    EXPECT_LT(Risk::review, Risk::high);
    EXPECT_EQ(std::max(Risk::review, Risk::low), Risk::review);
    EXPECT_EQ(allRisks.size(), 3u);
    EXPECT_EQ(title(Risk::low), "Low risk");
    EXPECT_EQ(title(Risk::review), "Review required");
    EXPECT_EQ(title(Risk::high), "High risk");
}

TEST(CleanupCategoryTest, RawValuesRoundTripAndOnlyExactNamesParse) {
    EXPECT_EQ(allCleanupCategories.size(), 15u);
    EXPECT_EQ(allCleanupCategories.front(), CleanupCategory::appCache);
    EXPECT_EQ(allCleanupCategories.back(), CleanupCategory::other);
    for (CleanupCategory category : allCleanupCategories)
        EXPECT_EQ(cleanupCategoryFromRawValue(rawValue(category)), category) << rawValue(category);
    EXPECT_EQ(cleanupCategoryFromRawValue("appSupportFile"), CleanupCategory::appSupportFile);
    // Parsing folds no case, trims no space and accepts no partial name; such text gives nullopt
    // instead of falling back to `other`.
    for (const char* text : {"AppSupportFile", "", "cache", "AppCache", "trash "})
        EXPECT_EQ(cleanupCategoryFromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(title(CleanupCategory::archive), "Archives and disk images");
    EXPECT_EQ(title(CleanupCategory::appSupportFile), "Application files");
}

TEST(CleanupItemTest, NameIsTheLastPathComponent) {
    // Trailing slashes are dropped before the last component is taken, so "/a//" gives "a". A path
    // made only of slashes gives "/", and an empty path stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/u/Library/Caches/com.example.App", "com.example.App"},
        {"/Users/u/Downloads/", "Downloads"},
        {"/a//", "a"},
        {"/", "/"},
        {"//", "/"},
        {"plain", "plain"},
        {"rel/", "rel"},
        {"", ""},
    };
    for (const auto& [path, name] : cases) {
        CleanupItem item;
        item.path = path;
        EXPECT_EQ(item.name(), name) << path;
    }
}

TEST(CleanupItemTest, IdentityIsThePathButEqualityCoversEveryField) {
    CleanupItem a;
    a.path = "/u/x";
    a.reason = "one";
    CleanupItem b = a;
    b.reason = "two";
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    b.reason = "one";
    EXPECT_EQ(a, b);
    // With the reasons equal again, only this nested measurement field differs, so equality must
    // reach into it.
    b.measurement.allocated = 1;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace pelx
