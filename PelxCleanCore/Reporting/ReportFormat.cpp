/*
 * Maps each report format to its picker title and its file extension.
 */
#include "Reporting/ReportFormat.h"

namespace pelx {

std::string_view title(ReportFormat format) {
    switch (format) {
    case ReportFormat::pdf:
        return "PDF";
    case ReportFormat::csv:
        return "CSV";
    case ReportFormat::json:
        return "JSON";
    case ReportFormat::markdown:
        return "Markdown";
    }
    // Reached only by a value outside the enumerators; avoids running off the end.
    return "PDF";
}

std::string_view fileExtension(ReportFormat format) {
    return format == ReportFormat::markdown ? "md" : rawValue(format);
}

} // namespace pelx
