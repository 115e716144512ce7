/*
 * Describes the sidebar sections through one constant table, from which the list of all sections,
 * the lookup by raw value, the titles and the symbols are read. A section's enum value is its
 * index in that table, so the two must keep the same order. Titles are stored as English keys and
 * translated when asked for. The sidebar groups name their sections separately, so a new section
 * has to be entered there as well.
 */
#include "Model/AppSection.h"

#include <algorithm>

#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

struct SectionRow {
    AppSection section;
    std::string_view rawValue;
    const char* title;
    std::string_view symbol;
};

// Trash is the tenth enumerator and so must be row 9; a row out of place would give a section
// another's title. With fewer than 13 rows this still compiles, and the last ones have an empty
// raw value and a null title.
constexpr std::array<SectionRow, 13> rows{{
    {AppSection::overview, "overview", textKey("Overview"), "gauge.with.dots.needle.33percent"},
    {AppSection::map, "map", textKey("Storage Map"), "square.grid.3x3.square"},
    {AppSection::largeFiles, "largeFiles", textKey("Large Files"), "doc.viewfinder"},
    {AppSection::duplicates, "duplicates", textKey("Duplicates"), "doc.on.doc"},
    {AppSection::similar, "similar", textKey("Similar Images"), "photo.on.rectangle.angled"},
    {AppSection::caches, "caches", textKey("Caches & Logs"), "internaldrive"},
    {AppSection::developer, "developer", textKey("Developer"), "hammer"},
    {AppSection::downloads, "downloads", textKey("Downloads"), "arrow.down.circle"},
    {AppSection::applications, "applications", textKey("Applications"), "square.grid.2x2"},
    {AppSection::trash, "trash", textKey("Trash"), "trash"},
    {AppSection::history, "history", textKey("History"), "chart.xyaxis.line"},
    {AppSection::actions, "actions", textKey("Actions"), "bolt"},
    {AppSection::reports, "reports", textKey("Reports"), "doc.richtext"},
}};

constexpr std::array<AppSection, 13> allSections = [] {
    std::array<AppSection, 13> sections{};
    for (size_t i = 0; i < rows.size(); ++i) sections[i] = rows[i].section;
    return sections;
}();

// No range check: the section must be a declared enumerator.
const SectionRow& row(AppSection section) { return rows[static_cast<size_t>(section)]; }

} // namespace

namespace AppSections {

std::span<const AppSection> all() { return allSections; }

std::optional<AppSection> fromRawValue(std::string_view text) {
    const auto found = std::ranges::find(rows, text, &SectionRow::rawValue);
    if (found == rows.end()) return std::nullopt;
    return found->section;
}

std::string_view rawValue(AppSection section) { return row(section).rawValue; }

std::string title(AppSection section) { return L(row(section).title); }

std::string_view symbol(AppSection section) { return row(section).symbol; }

const std::vector<AppSectionGroup>& groups() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<AppSectionGroup> table{
        {"", {AppSection::overview}},
        {textKey("Analyze"),
         {AppSection::map, AppSection::largeFiles, AppSection::duplicates, AppSection::similar}},
        {textKey("Clean"),
         {AppSection::caches, AppSection::developer, AppSection::downloads, AppSection::applications,
          AppSection::trash}},
        {textKey("Track"), {AppSection::history, AppSection::actions, AppSection::reports}},
    };
    return table;
}

} // namespace AppSections

} // namespace pelx
