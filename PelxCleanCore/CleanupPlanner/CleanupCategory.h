#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelx {

/// What kind of data a cleanup item is, and which analysis produced it.
enum class CleanupCategory {
    appCache,
    browserCache,
    logs,
    temporary,
    developer,
    download,
    archive,
    duplicate,
    similarImage,
    largeFile,
    application,
    appSupportFile,
    leftover,
    trash,
    other,
};

inline constexpr std::array<CleanupCategory, 15> allCleanupCategories{
    CleanupCategory::appCache,  CleanupCategory::browserCache, CleanupCategory::logs,
    CleanupCategory::temporary, CleanupCategory::developer,    CleanupCategory::download,
    CleanupCategory::archive,   CleanupCategory::duplicate,    CleanupCategory::similarImage,
    CleanupCategory::largeFile, CleanupCategory::application,  CleanupCategory::appSupportFile,
    CleanupCategory::leftover,  CleanupCategory::trash,        CleanupCategory::other,
};

/// The case name, which is how the category is written as text.
[[nodiscard]] std::string_view rawValue(CleanupCategory category);
/// The category whose case name is exactly `text` (case-sensitive), else nothing.
[[nodiscard]] std::optional<CleanupCategory> cleanupCategoryFromRawValue(std::string_view text);
/// The display title, localised.
[[nodiscard]] std::string title(CleanupCategory category);

} // namespace pelx
