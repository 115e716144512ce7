#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelx {

/// The file formats a report is exported in.
enum class ReportFormat { pdf, csv, json, markdown };

/// Every format in the order the format pickers list them, pdf first.
inline constexpr std::array<ReportFormat, 4> allReportFormats{ReportFormat::pdf, ReportFormat::csv,
                                                              ReportFormat::json, ReportFormat::markdown};

/// The case name, which is how the format is written as text.
[[nodiscard]] std::string_view rawValue(ReportFormat format);
/// The format whose case name is exactly `text` ("md" is none), else nothing.
[[nodiscard]] std::optional<ReportFormat> reportFormatFromRawValue(std::string_view text);
/// The fixed, unlocalised name shown in pickers: "PDF", "CSV", "JSON", "Markdown".
[[nodiscard]] std::string_view title(ReportFormat format);
/// The file name extension without its dot: "pdf", "csv", "json", "md".
[[nodiscard]] std::string_view fileExtension(ReportFormat format);

} // namespace pelx
