// The PDF export end to end, read back with poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <algorithm>

#include "Reporting/FontconfigLeakSuppressions.h"
#include "Reporting/PangoText.h"
#include "Reporting/Report.h"
#include "Reporting/ReportReaders.h"
#include "Reporting/SampleReports.h"

namespace pelx {
namespace {

/// A report of `rows` table rows whose first row names a non-ASCII file.
Report tableReport(std::string title, size_t rows) {
    std::vector<std::vector<std::string>> cells;
    // This row is added whatever `rows` is, so `rows` must be at least 1. The loop starts at 1, so
    // 400 rows end with file-399.
    cells.push_back({"/home/zoë/Café/Ωmega.txt", "1 MB"});
    for (size_t i = 1; i < rows; ++i) cells.push_back({"/data/file-" + std::to_string(i) + ".bin", "2 kB"});
    return Report(std::move(title), "/home/zoë", {"A limitation."},
                  {ReportSection("Largest files", {{"Files", std::to_string(rows)}}, {"File", "Size"}, cells,
                                 "A closing note.")},
                  test::sampleDate(), "0.1.0");
}

// Keeps the directory and the last pdfinfo result for the length of one test. A test calls
// written() first, then reads `info` or passes the returned path to pdfText; a second call
// replaces `info`.
class ReportPdfTest : public ::testing::Test {
protected:
    /// Writes the PDF of `report` and checks what every PDF must be: readable, US Letter.
    std::string written(const Report& report, int expectedPages) {
        const std::string bytes = report.pdf();
        EXPECT_TRUE(bytes.starts_with("%PDF-"));
        // The counter gives each PDF of a test its own name, so an earlier path is not overwritten
        // by a later call.
        const std::string file = dir.writeFile("report-" + std::to_string(++count) + ".pdf", bytes);
        info = test::pdfInfo(file);
        // US Letter is 8.5 by 11 inches, at 72 points an inch 612 by 792. Compared as a prefix,
        // since pdfinfo may add the paper's name after the size.
        EXPECT_TRUE(info["Page size"].starts_with("612 x 792 pts")) << info["Page size"];
        // Zero means the page count is not fixed by the test, which then reads it from `info`
        // itself.
        if (expectedPages > 0) {
            EXPECT_EQ(info["Pages"], std::to_string(expectedPages));
        }
        return file;
    }

    test::TempDir dir;
    int count = 0;
    std::map<std::string, std::string> info; ///< pdfinfo's view of the last PDF written
};

TEST_F(ReportPdfTest, TwoPageReportReadsBackWithMetadataAndFooters) {
    const std::string file = written(tableReport("Disk report", 70), 2);
    EXPECT_EQ(info["Title"], "Disk report");
    EXPECT_EQ(info["Creator"], "Pelx Clean");

    const std::string first = test::pdfText(file, 1, 1);
    // A table row is drawn as one line with its cells joined by " · ", so the file name and "1 MB"
    // are looked for as a single string.
    for (const char* expected : {"Disk report", "Largest files", "Limitations", "• A limitation.",
                                 "Files: 70", "/home/zoë/Café/Ωmega.txt · 1 MB", "Pelx Clean 0.1.0",
                                 "Scope: /home/zoë", "Pelx Clean · Disk report · 1"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    const std::string second = test::pdfText(file, 2, 2);
    EXPECT_NE(second.find("Pelx Clean · Disk report · 2"), std::string::npos) << second;
    EXPECT_NE(second.find("A closing note."), std::string::npos) << second;
    EXPECT_EQ(second.find("File · Size"), std::string::npos) << "headers are not repeated";
}

TEST_F(ReportPdfTest, HundredsOfRowsNumberEveryPage) {
    const std::string file = written(tableReport("Long", 400), 0);
    const int pageCount = std::stoi(info["Pages"]);
    // A lower bound, so small layout changes pass; the loop then looks for the footer with its own
    // number on each page that pdfinfo counted.
    EXPECT_GE(pageCount, 5);
    for (int page = 1; page <= pageCount; ++page)
        EXPECT_NE(test::pdfText(file, page, page).find("Pelx Clean · Long · " + std::to_string(page)),
                  std::string::npos)
            << page;
    EXPECT_NE(test::pdfText(file).find("/data/file-399.bin"), std::string::npos) << "no row is lost";
}

TEST_F(ReportPdfTest, TextIsPlainNeverMarkup) {
    const Report report("<b>bold</b> & co", "s", {},
                        {ReportSection("S", {}, {"File"}, {{"/tmp/<i>x</i> &amp; y"}}, std::nullopt)},
                        test::sampleDate(), "");
    const std::string text = test::pdfText(written(report, 1));
    // Read as markup, the tags would vanish and "&amp;" would come out as "&"; both must appear
    // exactly as given.
    EXPECT_NE(text.find("<b>bold</b> & co"), std::string::npos) << text;
    EXPECT_NE(text.find("/tmp/<i>x</i> &amp; y"), std::string::npos) << text;
}

TEST_F(ReportPdfTest, EmptyTitleLeavesTheFooterSeparators) {
    const std::string text =
        test::pdfText(written(Report("", "somewhere", {}, {}, test::sampleDate(), ""), 1));
    // The empty title leaves two blanks between the separators, which pdfText reduces to one.
    EXPECT_NE(text.find("Pelx Clean · · 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Scope: somewhere"), std::string::npos) << text;
}

TEST_F(ReportPdfTest, LongUnbrokenPathWrapsWithoutLosingCharacters) {
    std::string path = "/";
    // Underscores and digits give no blank to break at. The path is 351 characters long: the
    // slash, ten names of 8 and thirty of 9.
    for (int i = 0; i < 40; ++i) path += "folder" + std::to_string(i) + "_";
    const Report report("T", "s", {}, {ReportSection("S", {}, {"Path"}, {{path}}, std::nullopt)},
                        test::sampleDate(), "");
    std::string text = test::pdfText(written(report, 1));
    // Wrapping puts line breaks and indentation between the pieces. The path holds neither, so
    // removing both joins the pieces again and a lost character would show.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == ' '; }),
               text.end());
    EXPECT_NE(text.find(path), std::string::npos) << text;
}

TEST(PangoTextTest, LinesCoverTheTextAndFitTheWidth) {
    PangoText pango;
    const PdfTextStyle style{PdfFont::regular, 8.5, 0.1};
    const std::string text = std::string(300, 'w') + "\nshort";
    const std::vector<TextLine> lines = pango.lines(text, style, 508);
    // The 300 letters are wider than 508 points and take at least two lines, and "short" takes
    // another.
    ASSERT_GE(lines.size(), 3u) << "a long word is split and the line break obeyed";
    // Byte offset just after the previous line; the gap from here to the next start may hold only
    // line breaks.
    size_t next = 0;
    for (const TextLine& line : lines) {
        // Lines follow each other, with nothing but a line break between them.
        EXPECT_EQ(text.substr(next, line.start - next).find_first_not_of('\n'), std::string::npos);
        EXPECT_GT(line.height, 8.5);
        EXPECT_LT(line.height, 8.5 * 1.5);
        EXPECT_GT(line.baseline, 0);
        EXPECT_LT(line.baseline, line.height);
        next = line.start + line.length;
    }
    // The text has 300 + 1 + 5 = 306 bytes, so the last line starts at 301 and ends at 306.
    // Together with the gap check this shows that no text is dropped at a split or at the end.
    EXPECT_EQ(next, text.size());
    EXPECT_EQ(lines[0].start, 0u);
    EXPECT_EQ(text.substr(lines.back().start), "short");
    // A 22-point bold line is taller than an 8.5-point regular one.
    EXPECT_GT(pango.lines("Title", {PdfFont::bold, 22, 0.1}, 516).at(0).height, 22);
}

} // namespace
} // namespace pelx
