// The Markdown and CSV exports: golden files of one small report, the cases around them, and
// Python's csv module as the reader.
#include <gtest/gtest.h>

#include "Reporting/Report.h"
#include "Reporting/ReportReaders.h"
#include "Reporting/SampleReports.h"
#include "StorageAccounting/ByteFormat.h"
#include "Support/FileChecks.h"

namespace pelx {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string golden(const std::string& name) {
    return test::contentsOf(std::string(PELX_REPORTING_GOLDEN) + "/" + name);
}

// Title, scope and date are fixed because body() compares the start of the Markdown with exactly
// these values.
Report reportWith(std::vector<ReportSection> sections, std::string appVersion = "") {
    return Report("T", "S", {}, std::move(sections), test::sampleDate(), std::move(appVersion));
}

/// The Markdown after the heading block and the two fixed metadata lines.
std::string body(const Report& report) {
    const std::string text = report.markdown();
    const std::string head =
        "# T\n\n- **Generated**: " + ByteFormat::dateTime(test::sampleDate()) + "\n- **Scope**: S\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // substr throws when its start lies past the end, so the smaller size lets a too short output
    // fail the check above without an exception.
    return text.substr(std::min(head.size(), text.size()));
}

TEST(ReportMarkdownTest, SmallReportMatchesGoldenFile) {
    std::string expected = golden("small-report.md");
    // Stops here when the golden file is empty: the placeholder would not be found, and replace()
    // throws for a position past the end.
    ASSERT_FALSE(expected.empty());
    const std::string placeholder = "{generated}";
    // The date text is filled in when the test runs, so the golden file does not depend on how
    // ByteFormat writes it.
    expected.replace(expected.find(placeholder), placeholder.size(),
                     ByteFormat::dateTime(test::sampleDate()));
    EXPECT_EQ(test::smallReport().markdown(), expected);
}

TEST(ReportMarkdownTest, SectionShapes) {
    struct Case {
        const char* name;
        ReportSection section;
        std::string expected;
    };
    const Case cases[] = {
        {"facts without headers hide the rows",
         ReportSection("A", {{"k", "v"}}, {}, {{"r1"}, {"r2"}}, std::nullopt), "\n## A\n\n- **k**: v\n"},
        {"headers without facts start right after the heading",
         ReportSection("A", {}, {"x", "y", "z"}, {{"1", "2", "3"}}, std::nullopt),
         "\n## A\n\n| x | y | z |\n|---|---|---|\n| 1 | 2 | 3 |\n"},
        {"a note ends the section", ReportSection("A", {}, {}, {}, "n"), "\n## A\n\n\n> n\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(body(reportWith({c.section})), c.expected) << c.name;

    ReportSection odd("A", {}, {"x"}, {{"a|b"}, {}}, std::nullopt);
    // Set on the field directly, because the constructor takes pairs and so can only make facts of
    // two elements.
    odd.facts = {{"one", "two", "three"}, {"lone"}};
    EXPECT_EQ(body(reportWith({odd})), "\n## A\n\n\n| x |\n|---|\n| a\\|b |\n|  |\n")
        << "facts of other lengths are skipped, yet the table still gets its empty line; bars escaped";
}

TEST(ReportMarkdownTest, EveryPieceStaysOnItsLine) {
    // CommonMark ends a line at CR as well as LF; any control character is made a blank.
    const std::string breaks = "a\rb\nc\r\nd\te\x01"
                               "f\x7fg\u0085h";
    // Each control character becomes one blank, so CR LF leaves two between c and d, while U+0085,
    // two bytes in UTF-8, leaves one. The literal above is split after \x01 because the f would
    // otherwise be read as another hex digit.
    const std::string flat = "a b c  d e f g h";
    ReportSection section(breaks, {{breaks, breaks}}, {breaks}, {{breaks + "|"}}, breaks);
    const Report report(breaks, breaks, {breaks}, {section}, test::sampleDate(), breaks);
    // The same text goes into every field of the report. Only the table cell has a bar added, and
    // there it comes out escaped.
    const std::string expected =
        "# " + flat + "\n\n- **Generated**: " + ByteFormat::dateTime(test::sampleDate()) +
        "\n- **Scope**: " + flat + "\n- **Pelx Clean**: " + flat + "\n\n## Limitations\n\n- " + flat +
        "\n\n## " + flat + "\n\n- **" + flat + "**: " + flat + "\n\n| " + flat + " |\n|---|\n| " + flat +
        "\\| |\n\n> " + flat + "\n";
    EXPECT_EQ(report.markdown(), expected);
    EXPECT_EQ(
        body(reportWith({ReportSection("A", {{"k", "caf\u00e9 \u2028 \u00a0"}}, {}, {}, std::nullopt)})),
        "\n## A\n\n- **k**: caf\u00e9 \u2028 \u00a0\n")
        << "other characters, multi-byte ones included, pass unchanged";
}

TEST(ReportMarkdownTest, VersionLineOnlyWithAVersion) {
    // Without a version and sections nothing follows the scope line, so the body is empty.
    EXPECT_EQ(body(reportWith({}, "")), "");
    EXPECT_EQ(body(reportWith({}, "2.0")), "- **Pelx Clean**: 2.0\n");
}

TEST(ReportCsvTest, SmallReportMatchesGoldenFileAndReadsBack) {
    const std::string text = test::smallReport().csv();
    EXPECT_EQ(text, golden("small-report.csv"));
    const Rows records = test::csvRecords(text);
    ASSERT_EQ(records.size(), 12u);
    EXPECT_EQ(records[9],
              (std::vector<std::string>{"Largest files", "row", "/home/ana/line\nbreak", "'=SUM(A1)"}));
    // An empty row still gives a record, holding just the section and the kind.
    EXPECT_EQ(records[10], (std::vector<std::string>{"Largest files", "row"}));
    // The cell starts with a quote mark, so the -1 further in calls for no apostrophe.
    EXPECT_EQ(records[11], (std::vector<std::string>{"Café", "fact", "Owner", "\"Ana\", and -1"}));
}

TEST(ReportCsvTest, GuardsFormulaCellsAndQuotesEverything) {
    // Each cell as written, then as Python's csv module reads it back.
    const Rows cells = {
        {"=1+1", "'=1+1"}, {"+33", "'+33"}, {"-2", "'-2"}, {"@SUM(A1)", "'@SUM(A1)"},    {"\tx", "'\tx"},
        {"\rx", "'\rx"},   {"a=b", "a=b"},  {"", ""},      {"say \"hi\"", "say \"hi\""}, {"a,b\nc", "a,b\nc"},
        {"'=x", "'=x"}};
    std::vector<std::string> row;
    for (const auto& cell : cells) row.push_back(cell[0]);
    const Report report = reportWith({ReportSection("=S", {}, {}, {row}, std::nullopt)});

    const Rows records = test::csvRecords(report.csv());
    // Column names, date and scope come first, so the single row is record 3.
    ASSERT_EQ(records.size(), 4u);
    // Two more fields than cells, for section and kind; the loop below skips them with i + 2.
    ASSERT_EQ(records[3].size(), cells.size() + 2);
    // The guard covers the section title too, not just the cells.
    EXPECT_EQ(records[3][0], "'=S");
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(records[3][i + 2], cells[i][1]) << "cell " << i;
    EXPECT_NE(report.csv().find(",\"\","), std::string::npos) << "an empty cell is two quotes";
}

TEST(ReportCsvTest, BareReportIsThreeRecordsAndSkipsOddFacts) {
    Report report = reportWith({}, "9.9");
    // Lines end in CR LF and each field is quoted. The version 9.9 was given, yet CSV has no
    // record for it.
    EXPECT_EQ(report.csv(),
              "\"section\",\"kind\",\"values\"\r\n\"T\",\"generated\",\"2026-12-16T10:27:17Z\"\r\n"
              "\"T\",\"scope\",\"S\"\r\n");
    ReportSection section("A", {}, {}, {}, "a note");
    // A fact needs exactly two elements to be written, so this section adds nothing and the count
    // stays at the three opening records.
    section.facts = {{"one", "two", "three"}};
    report.sections = {section};
    EXPECT_EQ(test::csvRecords(report.csv()).size(), 3u) << "no record for a fact of three, nor for the note";
}

} // namespace
} // namespace pelx
