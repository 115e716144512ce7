#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Reporting/PdfBlock.h"

namespace pelx {

/// One line of a wrapped paragraph.
struct TextLine {
    size_t start = 0;    ///< byte offset of the line's first character in the paragraph
    size_t length = 0;   ///< bytes of the line, a line break ending it not included
    double height = 0;   ///< line height in points, spacing included
    double baseline = 0; ///< from the line's top down to its baseline, in points

    friend bool operator==(const TextLine&, const TextLine&) = default;
};

/// Wraps text into lines. The PDF writer's layout depends only on this, so it can be checked
/// with fixed line heights and wrap points.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// The lines of `text` (valid UTF-8, not empty) set in `style` and wrapped at `width`
    /// points, top to bottom. Breaks only where needed: a line ends at a line break or where the
    /// next character would pass the width; a word longer than the width is split. At least one line.
    [[nodiscard]] virtual std::vector<TextLine> lines(std::string_view text, const PdfTextStyle& style,
                                                      double width) = 0;
};

} // namespace pelx
