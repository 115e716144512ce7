#pragma once

#include <string>

namespace pelx {

/// The two faces a report's PDF uses: the desktop's sans-serif family, regular or bold.
enum class PdfFont { regular, bold };

struct PdfTextStyle {
    PdfFont font = PdfFont::regular;
    double size = 10; ///< in points
    double grey = 0;  ///< 0 black, 1 white

    friend bool operator==(const PdfTextStyle&, const PdfTextStyle&) = default;
};

/// One paragraph of a report's PDF: wrapped within its column, it may continue on later pages.
/// Positions are in points; y grows upwards, as in the PDF itself.
struct PdfBlock {
    std::string text; ///< valid UTF-8; an empty text draws nothing and adds no gap after
    PdfTextStyle style;
    double x = 0;         ///< left edge of the column
    double width = 0;     ///< width the text wraps within
    double gapBefore = 0; ///< lowers the cursor before the block, even when the text is empty
    double gapAfter = 0;  ///< added below the block's drawn height

    friend bool operator==(const PdfBlock&, const PdfBlock&) = default;
};

} // namespace pelx
