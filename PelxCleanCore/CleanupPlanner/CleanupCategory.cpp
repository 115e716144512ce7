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
    {"appCache", "Application caches"},
    {"browserCache", "Browser caches"},
    {"logs", "Logs"},
    {"temporary", "Temporary files"},
    {"developer", "Developer data"},
    {"download", "Downloads"},
    {"archive", "Archives and disk images"},
    {"duplicate", "Duplicates"},
    {"similarImage", "Similar images"},
    {"largeFile", "Large files"},
    {"application", "Applications"},
    {"appSupportFile", "Application files"},
    {"leftover", "Leftover files"},
    {"trash", "Trash"},
    {"other", "Other"},
}};

const CategoryText& textsOf(CleanupCategory category) { return categoryTexts[static_cast<size_t>(category)]; }

} // namespace

std::string_view rawValue(CleanupCategory category) { return textsOf(category).name; }

std::optional<CleanupCategory> cleanupCategoryFromRawValue(std::string_view text) {
    for (CleanupCategory category : allCleanupCategories)
        if (textsOf(category).name == text) return category;
    return std::nullopt;
}

std::string title(CleanupCategory category) { return L(textsOf(category).title); }

} // namespace pelx
