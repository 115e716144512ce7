// The Markdown export of a report (part of Report).
#include "Base/Utf8.h"
#include "Reporting/Report.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// A table cell kept on its line and inside its column: "|" escaped, line feeds made blanks.
void appendCell(std::string& out, const std::string& cell) {
    for (const char c : cell) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
}

void appendTableLine(std::string& out, const std::vector<std::string>& cells) {
    out += "| ";
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += " | ";
        appendCell(out, cells[i]);
    }
    out += " |\n";
}

void appendItem(std::string& out, const std::string& label, const std::string& value) {
    out += "- **" + label + "**: " + value + '\n';
}

void appendSection(std::string& out, const ReportSection& section) {
    out += "\n## " + section.title + "\n\n";
    for (const auto& fact : section.facts)
        if (fact.size() == 2) appendItem(out, fact[0], fact[1]);
    if (!section.headers.empty()) {
        if (!section.facts.empty()) out += '\n';
        appendTableLine(out, section.headers);
        out += '|';
        for (size_t i = 0; i < section.headers.size(); ++i) out += "---|";
        out += '\n';
        for (const auto& row : section.rows) appendTableLine(out, row);
    }
    if (section.note) out += "\n> " + *section.note + '\n';
}

} // namespace

std::string Report::markdown() const {
    std::string out = "# " + title + "\n\n";
    appendItem(out, L("Generated"), ByteFormat::dateTime(generated));
    appendItem(out, L("Scope"), scope);
    if (!appVersion.empty()) appendItem(out, "Pelx Clean", appVersion);
    if (!limitations.empty()) {
        out += "\n## " + L("Limitations") + "\n\n";
        for (const std::string& limitation : limitations) out += "- " + limitation + '\n';
    }
    for (const ReportSection& section : sections) appendSection(out, section);
    // Every piece is repaired at once: an invalid sequence cannot span the ASCII between pieces.
    return repairedUtf8(out);
}

} // namespace pelx
