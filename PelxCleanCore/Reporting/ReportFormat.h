#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// The file formats a report is exported in.
enum class ReportFormat { pdf, csv, json, markdown };

/// The case names, which are how a format is written as text ("md" is none).
inline constexpr EnumNames<ReportFormat, 4> reportFormatNames{{
    {ReportFormat::pdf, "pdf"},
    {ReportFormat::csv, "csv"},
    {ReportFormat::json, "json"},
    {ReportFormat::markdown, "markdown"},
}};

/// Every format in the order the format pickers list them, pdf first.
inline constexpr std::array<ReportFormat, 4> allReportFormats = reportFormatNames.values();

[[nodiscard]] constexpr std::string_view rawValue(ReportFormat format) {
    return reportFormatNames.name(format);
}
/// The format whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<ReportFormat> reportFormatFromRawValue(std::string_view text) {
    return reportFormatNames.value(text);
}
/// The fixed, unlocalised name shown in pickers: "PDF", "CSV", "JSON", "Markdown".
[[nodiscard]] std::string_view title(ReportFormat format);
/// The file name extension without its dot: "pdf", "csv", "json", "md".
[[nodiscard]] std::string_view fileExtension(ReportFormat format);

} // namespace pelx
