/*
 * Breaks text into lines with Pango and draws them on a cairo context, measured in points. Two
 * cached layouts share one Pango context: one wraps paragraphs, the other holds a single unwrapped
 * line. Measuring a paragraph and then drawing its lines with the same text, style and width
 * reuses the layout, so the line indexes match the breaks measured before. Each call may change a
 * layout in place, so calls on one object must not overlap.
 */
#include "Reporting/PangoText.h"

#include <cmath>
#include <memory>
#include <pango/pangocairo.h>
#include <string>

namespace pelx {

namespace {

constexpr double dotsPerInch = 72; // a PDF unit is a point

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

// PANGO_SCALE is 1024, so 12288 Pango units are 12 points.
double points(int pangoUnits) { return pangoUnits / double(PANGO_SCALE); }

/// A pango layout and what it holds, so a paragraph drawn line by line is set only once.
class CachedLayout {
public:
    CachedLayout(PangoContext* context, bool wrapped)
        : layout_(pango_layout_new(context)), wrapped_(wrapped) {
        pango_font_description_set_family_static(font_.get(), "Sans");
        pango_layout_set_single_paragraph_mode(layout_.get(), !wrapped);
        // Breaks between words, and inside a word only when it does not fit a line by itself.
        pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
    }

    /// The layout holding `text` in `style`, wrapped at `width` points unless made unwrapped.
    PangoLayout* set(std::string_view text, const PdfTextStyle& style, double width) {
        PangoLayout* layout = layout_.get();
        // Until the first call has finished, `set_` forces every setting through, since the
        // remembered defaults could equal the arguments.
        if (!set_ || !(style == style_)) {
            pango_font_description_set_weight(font_.get(), style.font == PdfFont::bold ? PANGO_WEIGHT_BOLD
                                                                                       : PANGO_WEIGHT_NORMAL);
            pango_font_description_set_size(font_.get(), int(std::lround(style.size * PANGO_SCALE)));
            // The layout keeps its own copy of the description, so changes to `font_` count only
            // once it is set again.
            pango_layout_set_font_description(layout, font_.get());
            style_ = style;
        }
        if (wrapped_ && (!set_ || width != width_)) {
            pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
            width_ = width;
        }
        if (!set_ || text != text_) {
            // The length is passed because a view need not end in a null character.
            pango_layout_set_text(layout, text.data(), int(text.size()));
            text_ = text;
        }
        set_ = true;
        return layout;
    }

private:
    GObjectPtr<PangoLayout> layout_;
    std::unique_ptr<PangoFontDescription, FontDeleter> font_{pango_font_description_new()};
    bool wrapped_;
    bool set_ = false;
    std::string text_;
    PdfTextStyle style_;
    double width_ = 0;
};

GObjectPtr<PangoContext> pdfContext() {
    GObjectPtr<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    pango_cairo_context_set_resolution(context.get(), dotsPerInch);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting, glyph advances are not rounded to whole pixels, so lines measure the same
    // at any scale.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    return context;
}

} // namespace

struct PangoText::State {
    // Must stay declared before the layouts, which are built from it.
    GObjectPtr<PangoContext> context = pdfContext();
    CachedLayout paragraph{context.get(), true};
    CachedLayout singleLine{context.get(), false};
};

PangoText::PangoText() : state_(std::make_unique<State>()) {}

PangoText::~PangoText() = default;

std::vector<TextLine> PangoText::lines(std::string_view text, const PdfTextStyle& style, double width) {
    PangoLayout* layout = state_->paragraph.set(text, style, width);
    std::vector<TextLine> out;
    out.reserve(size_t(pango_layout_get_line_count(layout)));
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    // Even empty text has one line, so the body may run before the first advance.
    do {
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        // Start and length count bytes of the text. A line from 14336 to 28672 with its baseline
        // at 25600 is 14 points high, its baseline 11 below its top.
        out.push_back({size_t(line->start_index), size_t(line->length), points(bottom - top),
                       points(pango_layout_iter_get_baseline(iter) - top)});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return out;
}

void PangoText::drawLine(cairo_t* cairo, std::string_view text, const PdfTextStyle& style, double width,
                         size_t line, double x, double baseline) {
    PangoLayout* layout = state_->paragraph.set(text, style, width);
    PangoLayoutLine* laidOut = pango_layout_get_line_readonly(layout, int(line));
    // Null when `line` is past the last line: nothing is drawn.
    if (!laidOut) return;
    cairo_set_source_rgb(cairo, style.grey, style.grey, style.grey);
    cairo_move_to(cairo, x, baseline);
    pango_cairo_show_layout_line(cairo, laidOut);
}

void PangoText::drawSingleLine(cairo_t* cairo, std::string_view text, const PdfTextStyle& style, double x,
                               double baseline) {
    // The width of 0 is ignored, as this layout was made unwrapped.
    PangoLayout* layout = state_->singleLine.set(text, style, 0);
    cairo_set_source_rgb(cairo, style.grey, style.grey, style.grey);
    cairo_move_to(cairo, x, baseline);
    pango_cairo_show_layout_line(cairo, pango_layout_get_line_readonly(layout, 0));
}

} // namespace pelx
