/*
 * Paints laid-out paragraphs into a PDF held in memory. The layout drives the work: it measures
 * with the same `PangoText` that the painter draws with, and calls the painter back for each line
 * and page end. Cairo passes the finished bytes to `append`, which collects them in a string.
 * Errors are not checked during drawing, because cairo keeps the first one as a status that is
 * read at the end.
 */
#include "Reporting/PdfPainter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <memory>

#include "Base/Utf8.h"
#include "Reporting/PangoText.h"
#include "Reporting/PdfBlocks.h"
#include "Reporting/PdfLayout.h"

namespace pelx {

namespace {

using namespace PdfPageGeometry;

constexpr PdfTextStyle footerStyle{PdfFont::regular, 8, 0.45};

// Cairo may deliver the document in many pieces, so each is added to the string that `closure`
// points to.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

/// A page's y (upwards from the bottom) in cairo's coordinates (downwards from the top).
double fromTop(double y) { return height - y; }

/// Draws each line as the layout places it, while its paragraph is still set, and closes each
/// page with its footer.
class Painter final : public PdfPageSink {
public:
    // Keeps references and a view, not copies, so the blocks, the text object and the title must
    // outlive the painter.
    Painter(cairo_t* cairo, PangoText& text, const std::vector<PdfBlock>& blocks, std::string_view title)
        : cairo_(cairo), text_(text), blocks_(blocks), title_(title) {}

    void place(const PlacedLine& line) override {
        const PdfBlock& block = blocks_[line.block];
        // Text, style and width must be the ones the block was measured with, or the line index
        // would point into a different wrapping.
        text_.drawLine(cairo_, block.text, block.style, block.width, line.line, line.x,
                       fromTop(line.baseline));
    }

    void endPage() override {
        // Counting up first numbers the first page 1. Drawing the footer as a single line leaves
        // the kept paragraph alone, so a block that continues on the next page need not be shaped
        // again.
        text_.drawSingleLine(cairo_, pdfFooter(title_, ++page_), footerStyle, margin,
                             fromTop(footerBaseline));
        cairo_show_page(cairo_);
    }

private:
    cairo_t* cairo_;
    PangoText& text_;
    const std::vector<PdfBlock>& blocks_;
    std::string_view title_;
    int page_ = 0;
};

} // namespace

std::string paintPdf(const std::vector<PdfBlock>& blocks, std::string_view title) {
    std::string bytes;
    // Declared after `bytes` and so destroyed before it: cairo may still write to the string while
    // the surface is being closed, also on the early returns.
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(append, &bytes, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
    const std::string documentTitle = repairedUtf8(title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, documentTitle.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Pelx Clean");
    const std::unique_ptr<cairo_t, CairoDeleter> cairo(cairo_create(surface.get()));

    PangoText text;
    Painter painter(cairo.get(), text, blocks, documentTitle);
    layOutPdf(blocks, text, painter);
    // Finishing writes out what cairo still holds, so `bytes` is complete, and the statuses are
    // final, only after this call.
    cairo_surface_finish(surface.get());
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    return bytes;
}

} // namespace pelx
