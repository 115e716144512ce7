/*
 * Builds a section from label and value pairs, storing each as the two-string list the writers
 * expect.
 */
#include "Reporting/ReportSection.h"

namespace pelx {

ReportSection::ReportSection(std::string title, const std::vector<Fact>& facts,
                             std::vector<std::string> headers, std::vector<std::vector<std::string>> rows,
                             std::optional<std::string> note)
    : title(std::move(title)), headers(std::move(headers)), rows(std::move(rows)), note(std::move(note)) {
    // The parameter hides the member, hence `this->`.
    this->facts.reserve(facts.size());
    for (const auto& [label, value] : facts) this->facts.push_back({label, value});
}

} // namespace pelx
