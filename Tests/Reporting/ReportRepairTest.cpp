// A path that is not valid UTF-8 reaches every format as its repaired display text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Reporting/Report.h"
#include "Reporting/ReportReaders.h"
#include "Reporting/SampleReports.h"

namespace pelx {
namespace {

TEST(ReportRepairTest, InvalidUtf8PathIsRepairedInEveryFormat) {
    // Three kinds of bad byte: E9 and C3 each start a sequence that the next character does not
    // continue, and FF never occurs in UTF-8. Each becomes one U+FFFD, and the text around it
    // stays.
    const std::string badPath = "/home/ana/caf\xE9/r\xC3sum\xFF.txt";
    const std::string shown = "/home/ana/caf\uFFFD/r\uFFFDsum\uFFFD.txt";
    // The path is used as scope, limitation, fact, cell and note, so an unrepaired copy in one of
    // these places is caught below.
    const Report report("Files in caf\xE9", badPath, {"From " + badPath},
                        {ReportSection("S", {{"Folder", badPath}}, {"Path"}, {{badPath}}, badPath)},
                        test::sampleDate(), "");

    for (const ReportFormat format : allReportFormats) {
        const std::string bytes = report.render(format);
        ASSERT_FALSE(bytes.empty()) << rawValue(format);
        std::string text = bytes;
        if (format == ReportFormat::pdf) {
            test::TempDir dir;
            const std::string file = dir.writeFile("r.pdf", bytes);
            auto info = test::pdfInfo(file);
            EXPECT_EQ(info["Pages"], "1");
            EXPECT_TRUE(info["Page size"].starts_with("612 x 792 pts")) << info["Page size"];
            EXPECT_EQ(info["Title"], "Files in caf\uFFFD");
            // PDF bytes do not hold the text in a searchable form, so the extracted text is
            // searched instead.
            text = test::pdfText(file);
        }
        EXPECT_NE(text.find(shown), std::string::npos) << rawValue(format) << "\n" << text;
        EXPECT_EQ(text.find(badPath), std::string::npos) << rawValue(format);
    }
    EXPECT_TRUE(test::jsonToolReads(report.json()));
    // Records 0 to 5 are the column names, date, scope, limitation, fact and table headers; record
    // 6 is the row, whose first cell follows section and kind.
    EXPECT_EQ(test::csvRecords(report.csv()).at(6).at(2), shown);
    EXPECT_EQ(nlohmann::json::parse(report.json())["title"], "Files in caf\uFFFD");
}

} // namespace
} // namespace pelx
