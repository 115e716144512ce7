#pragma once

#include <cstddef>
#include <vector>

#include "Reporting/PdfBlock.h"
#include "Reporting/TextMeasurer.h"

namespace pelx {

/// The fixed geometry of a report page, in points with y growing upwards.
namespace PdfPageGeometry {
inline constexpr double width = 612; ///< US Letter
inline constexpr double height = 792;
inline constexpr double margin = 48;         ///< left edge of the text column
inline constexpr double columnWidth = 516;   ///< page width less both margins
inline constexpr double top = 744;           ///< the cursor at the top of every page
inline constexpr double textFloor = 62;      ///< text reaches down to here
inline constexpr double newPageBelow = 78;   ///< a block pass starting lower begins a new page
inline constexpr double footerBaseline = 26; ///< footer baseline, at x = margin
} // namespace PdfPageGeometry

/// One line placed on a page.
struct PlacedLine {
    size_t block = 0; ///< index into the laid-out blocks
    size_t line = 0;  ///< index into that block's measured lines
    double x = 0;
    double top = 0;      ///< top edge of the line
    double baseline = 0; ///< where its text sits

    friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};

/// Receives a layout as it is made, page by page: lines top to bottom, then the end of their page.
class PdfPageSink {
public:
    virtual ~PdfPageSink() = default;
    /// A line on the current page. Called right after `TextMeasurer::lines` measured its block,
    /// before any other block is measured.
    virtual void place(const PlacedLine& line) = 0;
    /// The current page is complete; a later line goes on a new page.
    virtual void endPage() = 0;
};

/// Places `blocks` in one column down as many pages as they need, from the top of page 1, and
/// hands every line and page end to `sink`.
/// For each block: lower the cursor by its gap before; skip it when its text is empty; then,
/// pass after pass, start a new page when the cursor is below `newPageBelow`, put as many of
/// its remaining lines as fit whole between the cursor and `textFloor`, and, when lines are
/// left, go on at the top of a new page. A line that fits nowhere, not even on an empty page,
/// is placed there anyway (it runs past the floor) so the layout always ends. After the last
/// pass the cursor drops by the height placed in that pass plus the gap after. Always at least
/// one page, and every page, the last included, is ended. Returns the number of pages. Pure,
/// apart from what `measurer` and `sink` do.
int layOutPdf(const std::vector<PdfBlock>& blocks, TextMeasurer& measurer, PdfPageSink& sink);

} // namespace pelx
