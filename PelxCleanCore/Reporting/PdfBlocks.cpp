/*
 * Flattens a report into one list of styled paragraphs for the PDF layout, which sees no titles,
 * tables or notes, only text, style, column and gaps. Everything goes through `add`, which pairs a
 * text with one of the fixed kinds below and repairs it on the way, so callers may pass raw bytes.
 * Order in the list is order on the page. The footer is built apart from the list because its page
 * number is known only while pages are being closed.
 */
#include "Reporting/PdfBlocks.h"

#include "Base/Utf8.h"
#include "Reporting/PdfLayout.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

using PdfPageGeometry::columnWidth;
using PdfPageGeometry::margin;

// Moves the left edge in and takes the same amount off the width, so the right edge stays put: 48
// + 516 and 56 + 508 both end at 564.
constexpr double indent = 8;

// The block kinds: face, size, grey, indented, gap before, gap after.
struct BlockKind {
    PdfTextStyle style;
    bool indented;
    double gapBefore, gapAfter;
};
constexpr BlockKind titleKind{{PdfFont::bold, 22, 0.1}, false, 0, 8};
constexpr BlockKind metadataKind{{PdfFont::regular, 9.5, 0.35}, false, 0, 2};
constexpr BlockKind versionKind{{PdfFont::regular, 9.5, 0.35}, false, 0, 10};
constexpr BlockKind limitationsKind{{PdfFont::bold, 13, 0.1}, false, 0, 4};
constexpr BlockKind limitationKind{{PdfFont::regular, 9.5, 0.25}, true, 0, 2};
// Used with an empty text purely for its space. The layout applies the gap before even to an empty
// block but skips the gap after, so the 8 points have to be the former.
constexpr BlockKind limitationsEndKind{{}, false, 8, 0};
constexpr BlockKind sectionKind{{PdfFont::bold, 13, 0.1}, false, 6, 5};
constexpr BlockKind factKind{{PdfFont::regular, 10, 0.1}, true, 0, 2};
constexpr BlockKind headerKind{{PdfFont::bold, 8.5, 0.3}, true, 4, 3};
constexpr BlockKind rowKind{{PdfFont::regular, 8.5, 0.1}, true, 0, 2};
constexpr BlockKind noteKind{{PdfFont::regular, 9, 0.4}, true, 2, 4};

constexpr std::string_view cellSeparator = "   \u00B7   ";

// The separator goes between cells only, and an empty cell still keeps its separators, so a row
// shows as many positions as it has cells.
std::string joinedCells(const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += cellSeparator;
        text += cells[i];
    }
    return text;
}

/// `text` as pango can set it: repaired to UTF-8, and a NUL, which would end it, made U+FFFD.
std::string paragraphText(std::string_view text) {
    std::string out = repairedUtf8(text);
    // The search resumes where the replacement was written. U+FFFD holds no zero byte in UTF-8, so
    // every round removes one NUL and the loop ends.
    for (size_t at = out.find('\0'); at != std::string::npos; at = out.find('\0', at))
        out.replace(at, 1, "\uFFFD");
    return out;
}

void add(std::vector<PdfBlock>& blocks, const BlockKind& kind, std::string_view text) {
    const double x = kind.indented ? margin + indent : margin;
    const double width = kind.indented ? columnWidth - indent : columnWidth;
    blocks.push_back({paragraphText(text), kind.style, x, width, kind.gapBefore, kind.gapAfter});
}

void addSection(std::vector<PdfBlock>& blocks, const ReportSection& section) {
    add(blocks, sectionKind, section.title);
    // A fact is a label and a value; one with any other number of cells is left out of the PDF.
    for (const auto& fact : section.facts)
        if (fact.size() == 2) add(blocks, factKind, fact[0] + ": " + fact[1]);
    if (!section.headers.empty()) {
        add(blocks, headerKind, joinedCells(section.headers));
        for (const auto& row : section.rows) add(blocks, rowKind, joinedCells(row));
    }
    if (section.note) add(blocks, noteKind, *section.note);
}

} // namespace

std::vector<PdfBlock> pdfBlocks(const Report& report) {
    std::vector<PdfBlock> blocks;
    add(blocks, titleKind, report.title);
    add(blocks, metadataKind,
        L("Generated") + ": " + ByteFormat::dateTime(report.generated) + "    " + L("Scope") + ": " +
            report.scope);
    if (!report.appVersion.empty()) add(blocks, versionKind, "Pelx Clean " + report.appVersion);
    if (!report.limitations.empty()) {
        add(blocks, limitationsKind, L("Limitations"));
        for (const std::string& limitation : report.limitations)
            add(blocks, limitationKind, "\u2022 " + limitation);
        add(blocks, limitationsEndKind, "");
    }
    for (const ReportSection& section : report.sections) addSection(blocks, section);
    return blocks;
}

std::string pdfFooter(std::string_view title, int page) {
    return "Pelx Clean \u00B7 " + paragraphText(title) + " \u00B7 " + std::to_string(page);
}

} // namespace pelx
