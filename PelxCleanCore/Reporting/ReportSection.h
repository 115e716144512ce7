#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelx {

/// One part of a report's body: label and value facts, then an optional table, then an
/// optional closing note. A plain value; texts are shown as given (already localised).
struct ReportSection {
    using Fact = std::pair<std::string, std::string>;

    std::string title;
    /// Each fact as a list of exactly two strings, label first. Writers skip any fact of another
    /// length, which only a hand-made value can hold.
    std::vector<std::vector<std::string>> facts;
    /// Column titles; empty means the section has no table.
    std::vector<std::string> headers;
    /// One string per cell; a row is neither padded nor cut to the number of headers.
    std::vector<std::vector<std::string>> rows;
    /// A closing remark; absent means none (an empty note is still a note).
    std::optional<std::string> note;

    ReportSection() = default;
    /// Every argument is required; each (label, value) pair becomes a two-element fact, order kept.
    ReportSection(std::string title, const std::vector<Fact>& facts, std::vector<std::string> headers,
                  std::vector<std::vector<std::string>> rows, std::optional<std::string> note);

    friend bool operator==(const ReportSection&, const ReportSection&) = default;
};

} // namespace pelx
