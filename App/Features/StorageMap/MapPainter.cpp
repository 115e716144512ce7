/*
 * Draws treemap cells with the painter it is given and decides the colour, inset and labels of
 * each. paintMap() fills the background, sends the cells that meet the dirty area through
 * drawCell() to the leaf or the frame painter, and puts the hover and selection outlines on top.
 * Leaves take their geometry from leafShape() and their colour from leafColor(), which asks
 * category() for the palette entry. Apart from the shared label fonts nothing is kept between
 * calls. Pen, brush, font and clip are changed without being restored, so each drawing step must
 * set what it depends on.
 */
#include "Features/StorageMap/MapPainter.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/TextStyle.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::MapPainter {

namespace {

constexpr double bodyPoints = 13;
constexpr int deepestShade = 7;
constexpr double smallSide = 14;

/// The application font at `points` of a 13-point body, with tabular digits when asked.
QFont labelFont(double points, QFont::Weight weight, bool tabular = false) {
    QFont font = QApplication::font();
    // A substitute font brings its own size, so the size and weight are set after this line for
    // either font.
    if (tabular && !hasTabularDigits(font)) font = textFont(TextStyle::body, weight, true);
    // Labels scale with the application font: 10.5 stays 10.5 when that font is 13 points, and
    // becomes about 8.1 when it is 10.
    font.setPointSizeF(QApplication::font().pointSizeF() * points / bodyPoints);
    font.setWeight(weight);
    return font;
}

struct Fonts {
    QFont title = labelFont(10.5, QFont::Medium);
    QFont size = labelFont(9.5, QFont::Normal, true);
    QFont header = labelFont(10.5, QFont::DemiBold);
};

const Fonts& fonts() {
    // Built on the first call instead of at program start, because the fonts are derived from
    // QApplication::font(); the same three then serve each later cell.
    static const Fonts shared;
    return shared;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QRectF qrect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

bool isPooled(const TreemapCell& cell) { return cell.aggregateCount >= 1; }

/// A leaf too small for its rounding to show or for any label.
bool isSmall(const QRectF& shape) { return shape.width() < smallSide || shape.height() < smallSide; }

/// Cells are filled and outlined as whole-pixel bands with only their corners antialiased:
/// antialiased shapes of many rows are blended span by span, and tall blends are handed to
/// helper threads; both made a full repaint several times slower.
constexpr int frameRadius = 3;

/// The quarter disc or quarter ring of each corner of `r`.
QPainterPath corners(const QRect& r, double inset) {
    QPainterPath path;
    const double d = 2.0 * frameRadius - 2 * inset;
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. For a 20 by 10
    // rectangle at the origin and no inset, the boxes are 6 wide and start at (0,0), (14,0),
    // (14,4) and (0,4).
    const QPointF origins[] = {{r.left() + inset, r.top() + inset},
                               {r.right() + 1 - inset - d, r.top() + inset},
                               {r.right() + 1 - inset - d, r.bottom() + 1 - inset - d},
                               {r.left() + inset, r.bottom() + 1 - inset - d}};
    // Qt counts angles anticlockwise from three o'clock, so these starts match the order of the
    // origins: top left, top right, bottom right, bottom left.
    const int starts[] = {90, 0, 270, 180};
    for (int i = 0; i < 4; ++i) {
        const QRectF box(origins[i], QSizeF(d, d));
        // Without an inset each corner is a closed wedge for filling. With one it is an open arc
        // for stroking, and arcMoveTo() keeps a line from joining it to the previous corner.
        if (inset == 0)
            path.moveTo(box.center());
        else
            path.arcMoveTo(box, starts[i]);
        path.arcTo(box, starts[i], 90);
        if (inset == 0) path.closeSubpath();
    }
    return path;
}

/// Fills `r` in strips short enough that the raster engine blends each one on this thread:
/// handing a blend to helper threads costs more than the blend itself.
void fillRows(QPainter& painter, const QRect& r, const QBrush& brush) {
    constexpr int strip = 64;
    // A height of 150 gives strips of 64, 64 and 22; a height of 0 draws nothing.
    for (int top = r.top(); top <= r.bottom(); top += strip)
        painter.fillRect(QRect(r.left(), top, r.width(), std::min(strip, r.bottom() + 1 - top)), brush);
}

// The bands and corner wedges must not overlap, since translucent colours would blend twice there.
// A 20 by 10 rectangle gets bands of 14 by 3, 20 by 4 and 14 by 3, then four wedges. If a side is
// under 6 pixels, `k` drops below the radius and the corners stay notched without a path. A
// gradient brush runs on across the bands because its points are in painter coordinates, not
// relative to each band.
void fillRounded(QPainter& painter, const QRect& r, const QBrush& color) {
    const int k = std::min({frameRadius, r.width() / 2, r.height() / 2});
    painter.fillRect(QRect(r.left() + k, r.top(), r.width() - 2 * k, k), color);
    fillRows(painter, QRect(r.left(), r.top() + k, r.width(), r.height() - 2 * k), color);
    painter.fillRect(QRect(r.left() + k, r.bottom() + 1 - k, r.width() - 2 * k, k), color);
    if (k < frameRadius) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(corners(r, 0));
}

void outlineRounded(QPainter& painter, const QRect& r, const QColor& color) {
    const int k = std::min({frameRadius, r.width() / 2, r.height() / 2});
    painter.fillRect(QRect(r.left() + k, r.top(), r.width() - 2 * k, 1), color);
    painter.fillRect(QRect(r.left() + k, r.bottom(), r.width() - 2 * k, 1), color);
    painter.fillRect(QRect(r.left(), r.top() + k, 1, r.height() - 2 * k), color);
    painter.fillRect(QRect(r.right(), r.top() + k, 1, r.height() - 2 * k), color);
    if (k < frameRadius) return;
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-wide pen on the outermost pixel, so the arcs meet the
    // straight edges filled above.
    painter.drawPath(corners(r, 0.5));
}

/// Draws `text` with its left edge at `x` and its vertical centre at `centreY`.
void drawCentred(QPainter& painter, const QFontMetricsF& metrics, double x, double centreY,
                 const QString& text) {
    // Converts a centre to the baseline drawText() expects: with ascent 10, descent 3 and centre 9
    // the baseline is 12.5, so the text spans 2.5 to 15.5.
    painter.drawText(QPointF(x, centreY + (metrics.ascent() - metrics.descent()) / 2), text);
}

void drawLeaf(QPainter& painter, const MapPaintContext& context, const TreemapCell& cell) {
    const QRectF shape = leafShape(cell.rect);
    const double radius = std::min({3.0, shape.width() / 4, shape.height() / 4});
    const QColor fill = leafColor(context, cell);
    // A pooled cell carries its folder's node, so without the first test selecting that folder
    // would mark the pool as well.
    const bool selected = !isPooled(cell) && context.selectedNodes.contains(cell.node);
    if (isSmall(shape)) {
        // Thousands of these make up a full map: whole pixels, no rounding worth a path.
        painter.fillRect(shape.toRect(), fill);
    } else {
        const QRect pixels = shape.toRect();
        fillRounded(painter, pixels, fill);
        if (showsGloss(shape)) {
            // The added point moves the end from the last pixel to the outer corner of the
            // rectangle.
            QLinearGradient gloss(pixels.topLeft(), pixels.bottomRight() + QPoint(1, 1));
            gloss.setColorAt(0, QColor(255, 255, 255, 46));
            gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
            gloss.setColorAt(1, QColor(0, 0, 0, 26));
            fillRounded(painter, pixels, gloss);
        }
    }
    if (selected) {
        QPen dashes(Qt::white, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashes.setDashPattern({2, 1.5}); // 4 on, 3 off, in units of the pen width
        dashes.setMiterLimit(10);
        painter.setPen(dashes);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, radius, radius);
    }
    // From here on there is only text, so cells below the title limits are finished.
    if (!showsTitle(shape)) return;

    const bool pooled = isPooled(cell);
    const QString title = pooled ? QString::fromStdString(L("%d smaller items", cell.aggregateCount))
                                 : QString::fromStdString(context.tree.name(cell.node));
    const int64_t bytes = pooled ? cell.aggregateSize : context.tree.size(cell.node, context.sizeKind);
    const bool darkLabel = context.palette == MapPalette::colorblind &&
                           category(context.tree, cell) == FileCategory::application;
    const QColor label = darkLabel ? QColor(0, 0, 0, 217) : QColor(Qt::white);
    // Names are not elided but cut off by this clip. It replaces any clip the caller set, and it
    // must be switched off at the end or the next cell would be confined to this one.
    painter.setClipRect(shape.adjusted(4, 2, -4, -2));
    painter.setPen(label);
    painter.setFont(fonts().title);
    drawCentred(painter, QFontMetricsF(fonts().title), shape.left() + 5, shape.top() + 9, title);
    if (showsSize(shape)) {
        painter.setPen(withOpacity(label, 0.85));
        painter.setFont(fonts().size);
        drawCentred(painter, QFontMetricsF(fonts().size), shape.left() + 5, shape.top() + 22,
                    QString::fromStdString(ByteFormat::string(bytes)));
    }
    painter.setClipping(false);
}

void drawFrame(QPainter& painter, const MapPaintContext& context, const TreemapCell& cell) {
    const QRectF r = qrect(cell.rect);
    const QRect pixels = r.toRect();
    fillRounded(painter, pixels,
                withOpacity(tokenColor(Token::surfaceRaised), cell.depth % 2 == 0 ? 0.92 : 0.7));
    outlineRounded(painter, pixels, tokenColor(Token::hairline));
    if (r.height() <= 33 || r.width() <= 46) return;

    painter.setClipRect(QRectF(r.left() + 4, r.top(), r.width() - 8, 16));
    const QString name = QString::fromStdString(context.tree.name(cell.node));
    const QFontMetricsF headerMetrics(fonts().header);
    painter.setPen(withOpacity(QApplication::palette().color(QPalette::WindowText), 0.8));
    painter.setFont(fonts().header);
    drawCentred(painter, headerMetrics, r.left() + 5, r.top() + 8.5, name);
    const double nameWidth = std::min(headerMetrics.horizontalAdvance(name), 2000.0);
    // The 80 leaves room for the size beside the name: a name 100 wide needs a frame wider than
    // 180, otherwise the size is left out.
    if (r.width() > nameWidth + 80) {
        const QString size =
            QString::fromStdString(ByteFormat::string(context.tree.size(cell.node, context.sizeKind)));
        const QFontMetricsF sizeMetrics(fonts().size);
        painter.setPen(tokenColor(Token::textSecondary));
        painter.setFont(fonts().size);
        drawCentred(painter, sizeMetrics, r.right() - 5 - sizeMetrics.horizontalAdvance(size), r.top() + 8.5,
                    size);
    }
    painter.setClipping(false);
}

} // namespace

// Pooled cells and plain folders have no type of their own and count as other. Packages are
// classified by extension like files, except that "app" is settled here, before the general
// lookup.
FileCategory category(const ScanTree& tree, const TreemapCell& cell) {
    if (isPooled(cell)) return FileCategory::other;
    const NodeFlags flags = tree[cell.node].flags;
    if (flags.contains(NodeFlags::directory) && !flags.contains(NodeFlags::package))
        return FileCategory::other;
    const std::string extension = tree.fileExtension(cell.node);
    if (flags.contains(NodeFlags::package) && extension == "app") return FileCategory::application;
    return fileCategoryOf(extension);
}

QColor leafColor(const MapPaintContext& context, const TreemapCell& cell) {
    QColor fill;
    const NodeFlags flags = context.tree[cell.node].flags;
    if (isPooled(cell)) {
        fill = withOpacity(tokenColor(Token::textTertiary), 0.45);
    } else if (flags.contains(NodeFlags::directory) && !flags.contains(NodeFlags::package)) {
        fill = withOpacity(tokenColor(Token::accentSecondary), 0.55);
    } else {
        const PaletteColor base = color(context.palette, category(context.tree, cell));
        // Deeper cells are darker, down to a limit: depth 3 keeps 0.895 of each channel, depth 7
        // keeps 0.755, and so does anything deeper.
        const double shade = 1 - 0.035 * std::min(cell.depth, deepestShade);
        fill = QColor::fromRgbF(static_cast<float>(base.red * shade), static_cast<float>(base.green * shade),
                                static_cast<float>(base.blue * shade));
    }
    if (!context.needle.isEmpty()) {
        const std::string_view name = context.tree.nameBytes(cell.node);
        // Pooled cells stand for many names and never match, so they are dimmed during any search.
        // The 0.22 multiplies the opacity chosen above, which leaves translucent fills fainter
        // still.
        const bool matches =
            !isPooled(cell) && QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                                   .contains(context.needle, Qt::CaseInsensitive);
        if (!matches) fill = withOpacity(fill, 0.22);
    }
    return fill;
}

QRectF leafShape(const Rect& r) {
    // Each axis is inset on its own: a width of 10 becomes 8.5, leaving 1.5 between neighbours,
    // while sides of 4 or less keep their full length so that they do not shrink away.
    const double dx = r.width > 4 ? 0.75 : 0;
    const double dy = r.height > 4 ? 0.75 : 0;
    return QRectF(r.x, r.y, r.width, r.height).adjusted(dx, dy, -dx, -dy);
}

// These limits apply to the inset shape, so a cell must be more than 55.5 wide and 27.5 high to
// get a title. The size test checks height alone because it is reached only after the title test.
bool showsTitle(const QRectF& shape) { return shape.width() > 54 && shape.height() > 26; }
bool showsSize(const QRectF& shape) { return shape.height() > 38; }
bool showsGloss(const QRectF& shape) { return shape.width() > 14 && shape.height() > 14; }

void drawCell(QPainter& painter, const MapPaintContext& context, const TreemapCell& cell) {
    if (cell.rect.width <= 0.5 || cell.rect.height <= 0.5) return;
    if (cell.isLeaf)
        drawLeaf(painter, context, cell);
    else
        drawFrame(painter, context, cell);
}

void drawHover(QPainter& painter, const Rect& rect) {
    const QRectF r = qrect(rect);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    // Both rings stay inside the cell: the white one covers 0 to 2 from the edge, and the dark one
    // 2 to 3, which keeps the outline visible on light and dark fills.
    painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
}

void drawSelection(QPainter& painter, const Rect& rect) {
    QPen dashes(tokenColor(Token::accent), 3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setDashPattern({2, 1}); // 6 on, 3 off, in units of the pen width
    dashes.setMiterLimit(10);
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    // Half the pen width as inset keeps the 3-wide dashes within the cell.
    painter.drawRoundedRect(qrect(rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
}

void paintMap(QPainter& painter, const QRectF& area, const std::vector<TreemapCell>& cells,
              const MapPaintContext& context, const std::optional<Rect>& hover,
              const std::optional<int32_t>& selection) {
    painter.fillRect(area, tokenColor(Token::canvas));
    painter.setRenderHint(QPainter::Antialiasing);
    const Rect dirty{area.x(), area.y(), area.width(), area.height()};
    // The list order is the stacking order, so a folder's frame has to come before the cells
    // inside it or its fill would cover them.
    for (const TreemapCell& cell : cells)
        if (cell.rect.intersects(dirty)) drawCell(painter, context, cell);
    if (hover) drawHover(painter, *hover);
    if (selection) {
        // The pooled test skips a pool that shares the selected folder's node. If no cell shows
        // the selection, no outline is drawn.
        const auto outlined = std::ranges::find_if(
            cells, [&](const TreemapCell& cell) { return cell.node == *selection && !isPooled(cell); });
        if (outlined != cells.end()) drawSelection(painter, outlined->rect);
    }
}

} // namespace pelx::MapPainter
