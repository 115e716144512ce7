#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelx {

/// The sections of the main window's sidebar, in sidebar order. The raw value is the case name,
/// which the section launch option, the section menu and recommendation destinations use.
enum class AppSection {
    overview,
    map,
    largeFiles,
    duplicates,
    similar,
    caches,
    developer,
    downloads,
    applications,
    trash,
    history,
    actions,
    reports,
};

/// A named group of the sidebar. The name is the English text, looked up when shown; the first
/// group's name is empty and shows no heading.
struct AppSectionGroup {
    std::string_view name;
    std::vector<AppSection> sections;
};

namespace AppSections {
/// Every section in declaration order.
[[nodiscard]] std::span<const AppSection> all();
/// The case whose raw value is exactly `text` (case-sensitive); nothing otherwise.
[[nodiscard]] std::optional<AppSection> fromRawValue(std::string_view text);
[[nodiscard]] std::string_view rawValue(AppSection section);
/// The localised title, looked up at every call so that it follows the current locale.
[[nodiscard]] std::string title(AppSection section);
/// The name of the symbol image shown beside the title.
[[nodiscard]] std::string_view symbol(AppSection section);
/// The sidebar groups in order; built once.
[[nodiscard]] const std::vector<AppSectionGroup>& groups();
} // namespace AppSections

} // namespace pelx
