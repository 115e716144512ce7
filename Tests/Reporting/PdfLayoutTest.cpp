// The PDF layout with a measurer whose lines are as tall as the font size and wrap every ten
// bytes, so every page break can be worked out by hand.
#include <gtest/gtest.h>

#include "Reporting/PdfBlocks.h"
#include "Reporting/PdfLayout.h"
#include "Reporting/SampleReports.h"
#include "StorageAccounting/ByteFormat.h"

namespace pelx {
namespace {

using namespace PdfPageGeometry;

// Splits text by byte count and newlines alone: the width passed in is ignored, and a character of
// several bytes may be cut in two. Each line carries its start and length in the text, the font
// size as its height, and three quarters of that as the drop from its top to the baseline. Empty
// text gives no lines at all.
class FixedMeasurer final : public TextMeasurer {
public:
    static constexpr size_t perLine = 10;

    std::vector<TextLine> lines(std::string_view text, const PdfTextStyle& style, double) override {
        std::vector<TextLine> out;
        for (size_t start = 0; start < text.size();) {
            // A newline counts only within the next ten bytes. "ab\ncd" gives bytes 0 to 1, then
            // goes on at byte 3. A newline right after ten full bytes is met in the next turn and
            // gives an empty line; one that ends the text adds no line after it.
            const size_t newline = text.find('\n', start);
            const bool broken = newline != std::string_view::npos && newline < start + perLine;
            const size_t end = broken ? newline : std::min(text.size(), start + perLine);
            out.push_back({start, end - start, style.size, style.size * 0.75});
            // Stepping past the newline keeps the loop moving; stopping on it would find the same
            // empty line forever.
            start = broken ? end + 1 : end;
        }
        return out;
    }
};

/// A block of `lines` full lines, each `height` points tall.
PdfBlock block(size_t lines, double height, double gapBefore = 0, double gapAfter = 0) {
    // The text has no newline, so ten bytes a line yield exactly the lines asked for, and the font
    // size doubles as their height.
    return {std::string(lines * FixedMeasurer::perLine, 'x'),
            {PdfFont::regular, height, 0},
            48,
            516,
            gapBefore,
            gapAfter};
}

/// Nothing drawn; only lowers the cursor to `y` from the top of an empty page.
PdfBlock spacerTo(double y) { return {"", {}, 48, 516, top - y, 0}; }

/// The lines of each page, as the layout hands them over.
struct Pages final : PdfPageSink {
    // One empty page is open from the start, so a line can be placed before any page has ended.
    // The 1 is a size here, since a number does not convert implicitly to a page.
    std::vector<std::vector<PlacedLine>> pages{1};
    void place(const PlacedLine& line) override { pages.back().push_back(line); }
    void endPage() override { pages.emplace_back(); }
};

std::vector<std::vector<PlacedLine>> layOut(const std::vector<PdfBlock>& blocks) {
    FixedMeasurer measurer;
    Pages sink;
    const int count = layOutPdf(blocks, measurer, sink);
    // Had the layout not ended its last page, this would drop a page with lines on it, and the
    // count below would no longer match.
    sink.pages.pop_back(); // opened by the last page's end
    EXPECT_EQ(size_t(count), sink.pages.size());
    return sink.pages;
}

/// (block, line, top) of every line of a page.
std::vector<std::tuple<size_t, size_t, double>> placed(const std::vector<PlacedLine>& page) {
    std::vector<std::tuple<size_t, size_t, double>> out;
    for (const PlacedLine& line : page) out.emplace_back(line.block, line.line, line.top);
    return out;
}

using Lines = std::vector<std::tuple<size_t, size_t, double>>;

TEST(PdfLayoutTest, StacksBlocksWithTheirGapsAndBaselines) {
    // The cursor goes from 744 to 724 after two lines, to 716 by the gap after and to 710 by the
    // next gap before. The 20-point line and its gap of 5 then leave 685 for the last block.
    const auto pages = layOut({block(2, 10, 0, 8), block(1, 20, 6, 5), block(1, 10)});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(placed(pages[0]),
              (Lines{{0, 0, 744}, {0, 1, 734}, {1, 0, 744 - 20 - 8 - 6}, {2, 0, 710 - 20 - 5}}));
    EXPECT_EQ(pages[0][2].baseline, 710 - 15);
    EXPECT_EQ(pages[0][2].x, 48);
}

TEST(PdfLayoutTest, BreaksPagesAtTheThresholdAndTheFloor) {
    struct Case {
        const char* name;
        std::vector<PdfBlock> blocks;
        std::vector<Lines> pages;
    };
    // An empty page in the expected list is one that was ended with nothing drawn on it. The
    // limits follow from the cursor: 80 - 18 = 62 still fits and 80 - 19 = 61 does not, while a
    // gap of 7 takes 84 to 77, under the threshold of 78.
    const Case cases[] = {
        {"a pass starting below 78 begins a new page before drawing",
         {spacerTo(77), block(1, 10)},
         {{}, {{1, 0, 744}}}},
        {"at 78 the current page is tried", {spacerTo(78), block(1, 16)}, {{{1, 0, 78}}}},
        {"at 80 a line of 18 still fits the 18-point frame", {spacerTo(80), block(1, 18)}, {{{1, 0, 80}}}},
        {"at 80 a line of 19 does not, so it moves on", {spacerTo(80), block(1, 19)}, {{}, {{1, 0, 744}}}},
        {"a block continues on the next page, rest of its lines at the top",
         {spacerTo(80), block(3, 10, 0, 4), block(1, 10)},
         {{{1, 0, 80}}, {{1, 1, 744}, {1, 2, 734}, {2, 0, 744 - 20 - 4}}}},
        {"the gap after a continued block counts from the last page's part",
         {spacerTo(100), block(4, 10, 0, 3), block(1, 10)},
         {{{1, 0, 100}, {1, 1, 90}, {1, 2, 80}}, {{1, 3, 744}, {2, 0, 744 - 10 - 3}}}},
        {"a gap before can itself push the cursor under the threshold",
         {spacerTo(84), block(1, 10, 7)},
         {{}, {{1, 0, 744}}}},
    };
    for (const Case& c : cases) {
        const auto pages = layOut(c.blocks);
        // Stops the test on a wrong page count, as the loop indexes both lists by the same page
        // number.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(placed(pages[p]), c.pages[p]) << c.name << ", page " << p + 1;
    }
}

TEST(PdfLayoutTest, EmptyTextMovesOnlyByItsGapBefore) {
    const auto pages = layOut({block(1, 10, 0, 8), {"", {}, 48, 516, 2, 50}, block(1, 10)});
    // The empty block keeps its index, so the next one is block 2. Its gap before of 2 takes the
    // cursor from 726 to 724, and its gap after of 50 is not applied.
    EXPECT_EQ(placed(pages.at(0)), (Lines{{0, 0, 744}, {2, 0, 744 - 10 - 8 - 2}}));
}

TEST(PdfLayoutTest, LineTallerThanAPageIsPlacedOnceAndTheLayoutEnds) {
    // A 700-point line started at 744 would end at 44, so no page can hold it. It is moved to a
    // fresh page once and placed there regardless; moving it on again would never end.
    const auto pages = layOut({block(1, 10), block(2, 700), block(1, 10)});
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(placed(pages[0]), (Lines{{0, 0, 744}}));
    EXPECT_EQ(placed(pages[1]), (Lines{{1, 0, 744}}));
    EXPECT_EQ(placed(pages[2]), (Lines{{1, 1, 744}}));
    EXPECT_EQ(placed(pages[3]), (Lines{{2, 0, 744}})) << "the cursor is below the threshold after the giant";
}

TEST(PdfLayoutTest, LongTableFillsEveryPageDownToTheFloor) {
    // 300 rows of one 10-point line and 2 points after: 56 rows take 672 points, and the 57th
    // would start at 744 - 672 = 72, below the threshold.
    std::vector<PdfBlock> blocks(300, block(1, 10, 0, 2));
    const auto pages = layOut(blocks);
    ASSERT_EQ(pages.size(), 6u);
    // A 57th line at 72 would end at 62, which the floor still allows, so the threshold is what
    // closes these pages. The last page is checked apart, as it holds only 20 rows.
    for (size_t p = 0; p + 1 < pages.size(); ++p) EXPECT_EQ(pages[p].size(), 56u) << p;
    EXPECT_EQ(pages.back().size(), 300u - 5 * 56);
    for (const auto& page : pages)
        for (const PlacedLine& line : page) EXPECT_GE(line.top - 10, textFloor);
}

TEST(PdfBlocksTest, ReportBecomesItsParagraphsInOrder) {
    Report report = test::smallReport();
    // A fact is drawn as a label and a value, so one with three elements must leave no paragraph
    // behind.
    report.sections[0].facts.push_back({"three", "element", "fact"});
    const std::vector<PdfBlock> blocks = pdfBlocks(report);

    std::vector<std::string> texts;
    for (const PdfBlock& b : blocks) texts.push_back(b.text);
    const std::string dot = "   \u00B7   ";
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "Storage overview",
                  "Generated: " + ByteFormat::dateTime(test::sampleDate()) + "    Scope: /home/ana/Projets",
                  "Pelx Clean 0.1.0 (7)", "Limitations", "\u2022 Recoverable space is an estimate.", "",
                  "Summary", "Files: 1,204", "Size on disk: 3.2 GB", "Counted once.", "Largest files",
                  "File" + dot + "Size", "/home/ana/a|b.txt" + dot + "1 MB",
                  "/home/ana/line\nbreak" + dot + "=SUM(A1)", "", "", "Café", "Owner: \"Ana\", and -1"}))
        << "no rows without headers, no fact of three, an empty row and an empty note as empty blocks";

    struct Expected {
        size_t index;
        PdfTextStyle style;
        double x, width, gapBefore, gapAfter;
    };
    // Indented blocks keep the right edge of the others: 56 + 508 and 48 + 516 both give 564.
    // Block 5 has no text and serves only as a gap of 8 between the limitations and the first
    // section.
    const Expected expected[] = {
        {0, {PdfFont::bold, 22, 0.1}, 48, 516, 0, 8},       {1, {PdfFont::regular, 9.5, 0.35}, 48, 516, 0, 2},
        {2, {PdfFont::regular, 9.5, 0.35}, 48, 516, 0, 10}, {3, {PdfFont::bold, 13, 0.1}, 48, 516, 0, 4},
        {4, {PdfFont::regular, 9.5, 0.25}, 56, 508, 0, 2},  {5, {}, 48, 516, 8, 0},
        {6, {PdfFont::bold, 13, 0.1}, 48, 516, 6, 5},       {7, {PdfFont::regular, 10, 0.1}, 56, 508, 0, 2},
        {9, {PdfFont::regular, 9, 0.4}, 56, 508, 2, 4},     {11, {PdfFont::bold, 8.5, 0.3}, 56, 508, 4, 3},
        {12, {PdfFont::regular, 8.5, 0.1}, 56, 508, 0, 2},
    };
    for (const Expected& e : expected) {
        const PdfBlock& b = blocks.at(e.index);
        EXPECT_EQ(b.style, e.style) << e.index;
        EXPECT_EQ(std::tuple(b.x, b.width, b.gapBefore, b.gapAfter),
                  std::tuple(e.x, e.width, e.gapBefore, e.gapAfter))
            << e.index;
    }
}

TEST(PdfBlocksTest, EmptyTitleStartsWithTheMetadataAtTheTop) {
    const Report report("", "s", {}, {}, test::sampleDate(), "");
    const auto blocks = pdfBlocks(report);
    const auto pages = layOut(blocks);
    ASSERT_FALSE(pages.at(0).empty());
    // Block 0 is the empty title. Without text its gap after is not applied, so block 1 starts at
    // the very top.
    EXPECT_EQ(pages[0][0].block, 1u);
    EXPECT_EQ(pages[0][0].top, top);
    EXPECT_EQ(pdfFooter("", 3), "Pelx Clean \u00B7  \u00B7 3");
}

TEST(PdfBlocksTest, TextsAreRepairedForTheTextEngine) {
    // The literal is split because a hex escape takes in each hex digit that follows, and b is
    // one. The length of 3 given for the scope keeps the NUL, where a plain C string would end.
    const Report report("a\xFF"
                        "b",
                        std::string("x\0y", 3), {}, {}, test::sampleDate(), "");
    const auto blocks = pdfBlocks(report);
    EXPECT_EQ(blocks.at(0).text, "a\uFFFDb");
    EXPECT_TRUE(blocks.at(1).text.ends_with("x\uFFFDy")) << "a NUL would end the text early";
    // The footer takes the raw title rather than a finished block, so it has to repair the text
    // itself.
    EXPECT_EQ(pdfFooter("a\xFF", 1), "Pelx Clean \u00B7 a\uFFFD \u00B7 1");
}

} // namespace
} // namespace pelx
