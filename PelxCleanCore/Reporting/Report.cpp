/*
 * Builds the report value and sends a requested format to the writer that produces it.
 */
#include "Reporting/Report.h"

namespace pelx {

// Inside the parentheses each name means the parameter, which hides the member, so the arguments
// are what gets moved from.
Report::Report(std::string title, std::string scope, std::vector<std::string> limitations,
               std::vector<ReportSection> sections, Date generated, std::string appVersion)
    : title(std::move(title)), generated(generated), scope(std::move(scope)),
      limitations(std::move(limitations)), sections(std::move(sections)), appVersion(std::move(appVersion)) {}

std::string Report::render(ReportFormat format) const {
    switch (format) {
    case ReportFormat::pdf:
        return pdf();
    case ReportFormat::csv:
        return csv();
    case ReportFormat::json:
        return json();
    case ReportFormat::markdown:
        return markdown();
    }
    // Reached only with a value outside the listed formats.
    return {};
}

} // namespace pelx
