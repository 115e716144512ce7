#include "Reporting/ReportFormat.h"

namespace pelx {

namespace {

struct FormatNames {
    std::string_view raw, title, extension;
};

FormatNames namesOf(ReportFormat format) {
    switch (format) {
    case ReportFormat::pdf:
        return {"pdf", "PDF", "pdf"};
    case ReportFormat::csv:
        return {"csv", "CSV", "csv"};
    case ReportFormat::json:
        return {"json", "JSON", "json"};
    case ReportFormat::markdown:
        return {"markdown", "Markdown", "md"};
    }
    return {"pdf", "PDF", "pdf"};
}

} // namespace

std::string_view rawValue(ReportFormat format) { return namesOf(format).raw; }

std::optional<ReportFormat> reportFormatFromRawValue(std::string_view text) {
    for (const ReportFormat format : allReportFormats)
        if (rawValue(format) == text) return format;
    return std::nullopt;
}

std::string_view title(ReportFormat format) { return namesOf(format).title; }

std::string_view fileExtension(ReportFormat format) { return namesOf(format).extension; }

} // namespace pelx
