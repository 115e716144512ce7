// The CSV export of a report (part of Report).
#include "Base/Utf8.h"
#include "Reporting/InternetDate.h"
#include "Reporting/Report.h"

namespace pelx {

namespace {

/// True when a spreadsheet would read a cell starting with `c` as a formula.
bool startsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

void appendCell(std::string& out, std::string_view cell) {
    out += '"';
    if (!cell.empty() && startsFormula(cell.front())) out += '\'';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

/// One record: the fixed leading cells, then `values`.
void appendRecord(std::string& out, std::initializer_list<std::string_view> lead,
                  const std::vector<std::string>& values = {}) {
    bool first = true;
    for (const std::string_view cell : lead) {
        if (!first) out += ',';
        appendCell(out, cell);
        first = false;
    }
    for (const std::string& cell : values) {
        out += ',';
        appendCell(out, cell);
    }
    out += "\r\n";
}

} // namespace

std::string Report::csv() const {
    std::string out;
    appendRecord(out, {"section", "kind", "values"});
    appendRecord(out, {title, "generated", internetDateTime(generated)});
    appendRecord(out, {title, "scope", scope});
    for (const std::string& limitation : limitations) appendRecord(out, {title, "limitation", limitation});
    for (const ReportSection& section : sections) {
        for (const auto& fact : section.facts)
            if (fact.size() == 2) appendRecord(out, {section.title, "fact", fact[0], fact[1]});
        if (!section.headers.empty()) appendRecord(out, {section.title, "header"}, section.headers);
        for (const auto& row : section.rows) appendRecord(out, {section.title, "row"}, row);
    }
    // Every cell is repaired at once: an invalid sequence cannot span the quotes between cells.
    return repairedUtf8(out);
}

} // namespace pelx
