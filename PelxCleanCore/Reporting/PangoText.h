#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Reporting/PdfBlock.h"
#include "Reporting/TextMeasurer.h"

typedef struct _cairo cairo_t;

namespace pelx {

/// Sets text with pango for a PDF at 72 dpi, so a unit is a point: the sans-serif family that
/// fontconfig resolves for "Sans", regular or bold, without hinting so that measured and drawn
/// lines agree. Text is always plain text, never markup. Wraps at word boundaries, splitting a
/// word only when it is longer than the width.
///
/// Not thread-safe: one object per thread (pango's font map is per thread).
class PangoText final : public TextMeasurer {
public:
    PangoText();
    ~PangoText() override;
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;

    [[nodiscard]] std::vector<TextLine> lines(std::string_view text, const PdfTextStyle& style,
                                              double width) override;

    /// Draws line `line` of `text` as `lines` wraps it, its baseline at (`x`, `baseline`) in
    /// cairo's coordinates (y growing downwards), in the style's grey. The last paragraph
    /// measured or drawn is kept set, so drawing its lines right after measuring it, or in turn,
    /// shapes it only once.
    void drawLine(cairo_t* cairo, std::string_view text, const PdfTextStyle& style, double width, size_t line,
                  double x, double baseline);

    /// Draws `text` as one unwrapped line (line breaks shown, not obeyed) with its baseline at
    /// (`x`, `baseline`) in cairo's coordinates. Leaves the kept paragraph as it is.
    void drawSingleLine(cairo_t* cairo, std::string_view text, const PdfTextStyle& style, double x,
                        double baseline);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelx
