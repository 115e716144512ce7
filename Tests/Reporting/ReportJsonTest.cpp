/*
 * Checks the names of the report formats and the JSON a report is exported as. The tests build
 * reports in memory, call json() and look at the result in two ways: as raw text, where escaping
 * and indentation show, and as a parsed document, where structure and values do. An outside reader
 * has to accept the bytes before the larger documents are parsed here. Parsing uses ordered_json,
 * since the default json type sorts its keys and would hide a wrong order in the output.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Reporting/Report.h"
#include "Reporting/ReportReaders.h"
#include "Reporting/SampleReports.h"

namespace pelx {
namespace {

using Json = nlohmann::ordered_json;

TEST(ReportFormatTest, NamesExtensionsAndPickerOrder) {
    struct Case {
        ReportFormat format;
        std::string_view raw, title, extension;
    };
    const Case cases[] = {{ReportFormat::pdf, "pdf", "PDF", "pdf"},
                          {ReportFormat::csv, "csv", "CSV", "csv"},
                          {ReportFormat::json, "json", "JSON", "json"},
                          {ReportFormat::markdown, "markdown", "Markdown", "md"}};
    // The index is also the position in allReportFormats, so the order of the cases is itself part
    // of the check.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allReportFormats[i], c.format);
        EXPECT_EQ(rawValue(c.format), c.raw);
        EXPECT_EQ(title(c.format), c.title);
        EXPECT_EQ(fileExtension(c.format), c.extension);
        EXPECT_EQ(reportFormatFromRawValue(c.raw), c.format);
    }
    // Lookup takes the exact raw value: "md" is the extension of markdown and "Markdown" its
    // title, and neither is accepted.
    for (const char* text : {"md", "PDF", "Markdown", ""})
        EXPECT_EQ(reportFormatFromRawValue(text), std::nullopt);
}

TEST(ReportSectionTest, PairsBecomeTwoElementFactsInOrder) {
    const ReportSection section("S", {{"a", "1"}, {"b", "2"}}, {}, {}, std::nullopt);
    EXPECT_EQ(section.facts, (std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "2"}}));
}

TEST(ReportJsonTest, WritesSortedKeysIsoDateAndOnlyPresentNotes) {
    const std::string text = test::smallReport().json();
    ASSERT_TRUE(test::jsonToolReads(text));
    // Parsed keeping the written order, so the order itself is checked.
    const Json json = Json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "generated", "limitations", "scope", "sections",
                                              "title"}));
    EXPECT_EQ(json["generated"], "2026-12-16T10:27:17Z");
    EXPECT_EQ(json["appVersion"], "0.1.0 (7)");

    const Json& sections = json["sections"];
    // An assertion, because indexing a const Json past its end is undefined rather than an error.
    ASSERT_EQ(sections.size(), 3u);
    keys.clear();
    for (const auto& [key, value] : sections[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"facts", "headers", "note", "rows", "title"}));
    EXPECT_EQ(sections[0]["facts"], Json::parse(R"([["Files","1,204"],["Size on disk","3.2 GB"]])"));
    EXPECT_EQ(sections[1]["note"], "");               // present but empty: written
    EXPECT_FALSE(sections[2].contains("note"));       // absent: no key, not null
    EXPECT_EQ(sections[1]["rows"][2], Json::array()); // an empty row stays empty
    EXPECT_EQ(sections[1]["rows"][1][0], "/home/ana/line\nbreak");
}

TEST(ReportJsonTest, EmptyReportHasEmptyListsAndSlashesStayPlain) {
    const Report report("", "/a/b/c/", {}, {}, test::sampleDate(), "");
    const std::string text = report.json();
    ASSERT_TRUE(test::jsonToolReads(text));
    // Searched in the raw text, because a parser turns an escaped slash back into a plain one and
    // the difference would be lost.
    EXPECT_NE(text.find("\"/a/b/c/\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    const Json json = Json::parse(text);
    EXPECT_EQ(json["sections"], Json::array());
    EXPECT_EQ(json["limitations"], Json::array());
    // Pretty-printed: one member per line.
    EXPECT_NE(text.find("\n  \"title\": \"\""), std::string::npos) << text;
}

TEST(ReportJsonTest, DatesKeepWholeSecondsBeforeTheEpochToo) {
    // Half a second before the epoch rounds down to second -1, which is 23:59:59 of the day
    // before. Rounding toward zero would give 1970-01-01T00:00:00Z.
    const Report early("t", "s", {}, {}, Date(std::chrono::milliseconds(-500)), "");
    EXPECT_EQ(Json::parse(early.json())["generated"], "1969-12-31T23:59:59Z");
}

TEST(ReportJsonTest, RenderGivesTheJsonBytes) {
    const Report report = test::smallReport();
    EXPECT_EQ(report.render(ReportFormat::json), report.json());
    EXPECT_EQ(report.render(ReportFormat::csv), report.csv());
    EXPECT_EQ(report.render(ReportFormat::markdown), report.markdown());
}

} // namespace
} // namespace pelx
