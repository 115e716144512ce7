#pragma once

#include <string>
#include <vector>

#include "Base/Date.h"
#include "Reporting/ReportFormat.h"
#include "Reporting/ReportSection.h"

namespace pelx {

/// A report as one neutral value, written out in any `ReportFormat`. Built on the caller's
/// thread from results it holds; never stored or read back.
///
/// Writers never fail and never throw: text that is not valid UTF-8 (a byte path, say) is
/// written as its repaired display text (`repairedUtf8`). Labels they add are looked up with
/// `L`, so every writer reads the localiser's bundle and locale; otherwise they are pure and
/// callable from any thread.
struct Report {
    std::string title; ///< heading, PDF document title, part of every PDF footer, file name stem
    Date generated;    ///< when the report was built
    std::string scope; ///< what it covers, free text
    std::vector<std::string> limitations; ///< sentences that qualify the numbers; may be empty
    std::vector<ReportSection> sections;
    std::string appVersion; ///< empty suppresses the version line of Markdown and PDF

    Report() = default;
    /// Every argument is required; note that `generated` comes after `sections`.
    Report(std::string title, std::string scope, std::vector<std::string> limitations,
           std::vector<ReportSection> sections, Date generated, std::string appVersion);

    /// The bytes of the report in `format`: the PDF document, or the CSV, JSON or Markdown text
    /// in UTF-8 without a byte-order mark. Empty only when the PDF cannot be made.
    [[nodiscard]] std::string render(ReportFormat format) const;

    /// Pretty-printed JSON, keys sorted, slashes not escaped, `generated` as an ISO 8601 UTC
    /// date-time in whole seconds ("2026-12-16T10:27:17Z"); a section without a note has no
    /// "note" key.
    [[nodiscard]] std::string json() const;
    /// The Markdown document, also the reports screen's preview. Lines end with LF. Every piece
    /// stays on its line: each control character (CR and LF included) is written as a blank,
    /// and a "|" in a table cell as "\\|".
    [[nodiscard]] std::string markdown() const;
    /// A long-form table of "section", "kind", "values" records: every cell quoted, a cell
    /// starting with = + - @ tab or CR prefixed with an apostrophe so a spreadsheet never runs
    /// it as a formula; records end with CR LF.
    [[nodiscard]] std::string csv() const;
    /// A US Letter PDF (612 × 792 pt); empty when the PDF surface cannot be made.
    [[nodiscard]] std::string pdf() const;

    friend bool operator==(const Report&, const Report&) = default;
};

} // namespace pelx
