// The Markdown export of a report (part of Report).
#include <string_view>

#include "Base/Utf8.h"
#include "Reporting/Report.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// Length of the control character at `text[i]`, 0 when there is none: C0 (CR, LF, tab...),
/// DEL, and the C1 range as UTF-8. CommonMark ends a line at a CR as much as at an LF, so any
/// of them left in a piece would split a heading, a fact or a table row.
size_t controlLength(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return 1;
    if (c == 0xc2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9f) return 2;
    }
    return 0;
}

/// A piece kept on its line: every control character made a blank; in a table cell also
/// every "|" escaped so it stays inside its column.
void appendInline(std::string& out, std::string_view text, bool cell = false) {
    for (size_t i = 0; i < text.size();) {
        if (const size_t control = controlLength(text, i)) {
            out += ' ';
            i += control;
            continue;
        }
        if (cell && text[i] == '|') out += '\\';
        out += text[i++];
    }
}

void appendTableLine(std::string& out, const std::vector<std::string>& cells) {
    out += "| ";
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += " | ";
        appendInline(out, cells[i], true);
    }
    out += " |\n";
}

/// `prefix`, then `text` on one line.
void appendLine(std::string& out, std::string_view prefix, std::string_view text) {
    out += prefix;
    appendInline(out, text);
    out += '\n';
}

void appendItem(std::string& out, const std::string& label, const std::string& value) {
    out += "- **";
    appendInline(out, label);
    out += "**: ";
    appendInline(out, value);
    out += '\n';
}

void appendSection(std::string& out, const ReportSection& section) {
    out += '\n';
    appendLine(out, "## ", section.title);
    out += '\n';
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
    if (section.note) {
        out += '\n';
        appendLine(out, "> ", *section.note);
    }
}

} // namespace

std::string Report::markdown() const {
    std::string out;
    appendLine(out, "# ", title);
    out += '\n';
    appendItem(out, L("Generated"), ByteFormat::dateTime(generated));
    appendItem(out, L("Scope"), scope);
    if (!appVersion.empty()) appendItem(out, "Pelx Clean", appVersion);
    if (!limitations.empty()) {
        out += "\n## " + L("Limitations") + "\n\n";
        for (const std::string& limitation : limitations) appendLine(out, "- ", limitation);
    }
    for (const ReportSection& section : sections) appendSection(out, section);
    // Every piece is repaired at once: an invalid sequence cannot span the ASCII between pieces.
    return repairedUtf8(out);
}

} // namespace pelx
