/*
 * Maps each category to its stored name and its title key through one table, which serves both
 * directions of the conversion. Only title translates; the stored names stay the same in every
 * language.
 */
#include "CleanupPlanner/CleanupCategory.h"

#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

struct CategoryText {
    std::string_view name;
    std::string_view title;
};

// Indexed by the enumeration's value, in declaration order.
constexpr std::array<CategoryText, allCleanupCategories.size()> categoryTexts{{
    {"appCache", textKey("Application caches")},
    {"browserCache", textKey("Browser caches")},
    {"logs", textKey("Logs")},
    {"temporary", textKey("Temporary files")},
    {"developer", textKey("Developer data")},
    {"download", textKey("Downloads")},
    {"archive", textKey("Archives and disk images")},
    {"duplicate", textKey("Duplicates")},
    {"similarImage", textKey("Similar images")},
    {"largeFile", textKey("Large files")},
    {"application", textKey("Applications")},
    {"appSupportFile", textKey("Application files")},
    {"leftover", textKey("Leftover files")},
    {"trash", textKey("Trash")},
    {"other", textKey("Other")},
}};

// The index is not checked, so a new category needs its row at the matching position. A missing
// last row still compiles and leaves empty texts.
const CategoryText& textsOf(CleanupCategory category) { return categoryTexts[static_cast<size_t>(category)]; }

} // namespace

std::string_view rawValue(CleanupCategory category) { return textsOf(category).name; }

// Searches the same table that rawValue reads, so each name converts back: "logs" gives the logs
// category, "Logs" gives nothing.
std::optional<CleanupCategory> cleanupCategoryFromRawValue(std::string_view text) {
    for (CleanupCategory category : allCleanupCategories)
        if (textsOf(category).name == text) return category;
    return std::nullopt;
}

std::string title(CleanupCategory category) { return L(textsOf(category).title); }

} // namespace pelx
