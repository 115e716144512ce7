/*
 * Breaks measured paragraphs into pages with a single cursor that moves down from the top of the
 * text area. Each block is measured once, then placed in passes of whole lines, one pass per page
 * it touches, and each line goes to the sink before the next block is measured.
 */
#include "Reporting/PdfLayout.h"

namespace pelx {

namespace {

using namespace PdfPageGeometry;

class Layout {
public:
    Layout(TextMeasurer& measurer, PdfPageSink& sink) : measurer_(measurer), sink_(sink) {}

    int place(const std::vector<PdfBlock>& blocks) {
        for (size_t i = 0; i < blocks.size(); ++i) placeBlock(i, blocks[i]);
        sink_.endPage();
        return pages_;
    }

private:
    void placeBlock(size_t index, const PdfBlock& block) {
        y_ -= block.gapBefore;
        if (block.text.empty()) return;
        const std::vector<TextLine> lines = measurer_.lines(block.text, block.style, block.width);
        size_t next = 0;
        while (next < lines.size()) {
            // At 77 a 12-point line would still fit above the floor at 62, yet the block moves on,
            // so no pass starts in the last strip.
            if (y_ < newPageBelow) newPage();
            size_t end = next;
            double height = 0;
            // With the cursor at 100 there are 38 points left, so three 12-point lines fit and a
            // fourth, making 48, does not.
            while (end < lines.size() && height + lines[end].height <= y_ - textFloor)
                height += lines[end++].height;
            if (end == next) {
                // Nothing fitted. Below the top a fresh page may still help, so the pass is
                // retried there; at the top it cannot, and taking one line anyway keeps the loop
                // moving.
                if (y_ < top) {
                    newPage();
                    continue;
                }
                height = lines[end++].height; // taller than an empty page: placed, overflowing
            }
            double lineTop = y_;
            for (size_t k = next; k < end; ++k) {
                sink_.place({index, k, block.x, lineTop, lineTop - lines[k].baseline});
                lineTop -= lines[k].height;
            }
            next = end;
            // Only the final pass lowers the cursor, since a new page resets it to the top.
            if (next < lines.size())
                newPage();
            else
                y_ -= height + block.gapAfter;
        }
    }

    void newPage() {
        sink_.endPage();
        ++pages_;
        y_ = top;
    }

    TextMeasurer& measurer_;
    PdfPageSink& sink_;
    int pages_ = 1;
    double y_ = top;
};

} // namespace

int layOutPdf(const std::vector<PdfBlock>& blocks, TextMeasurer& measurer, PdfPageSink& sink) {
    return Layout(measurer, sink).place(blocks);
}

} // namespace pelx
