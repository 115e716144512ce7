/*
 * Paints the strip under the storage map and keeps its text in step with the pointer, the
 * selection, the tree, the settings and the appearance. A change in one of these arrives as a
 * signal at refresh(), which composes the sentence, stores it as the accessible name and requests
 * a repaint. paintEvent() then makes the same choice again through choose() and calls one of three
 * painters, which read the sentence back from accessibleName(). Text and painted kind therefore
 * agree only if refresh() runs after each change of hover or selection.
 */
#include "Features/StorageMap/MapFooter.h"

#include <QApplication>
#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/FileIcon.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Features/StorageMap/MapCanvas.h"
#include "Model/AppModel.h"
#include "Model/MapPalette.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int footerHeight = 30;
constexpr int sideMargin = 12;
constexpr int spacing = 12;
constexpr int swatch = 9;

/// Draws `text` in `font` and `color` ending at `right` (vertically centred); returns its left edge.
int drawFromRight(QPainter& painter, int right, const QString& text, const QFont& font, const QColor& color,
                  int height) {
    painter.setFont(font);
    painter.setPen(color);
    // Measured with the same font the painter was just given, so the returned edge is exact and
    // calls can be chained leftwards: a 40-wide text ending at 588 starts at 548, and 548 is
    // returned.
    const int width = QFontMetrics(font).horizontalAdvance(text);
    painter.drawText(QRect(right - width, 0, width, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    return right - width;
}

} // namespace

MapFooter::MapFooter(AppModel& model, MapCanvas& canvas, QWidget* parent)
    : QWidget(parent), model_(model), canvas_(canvas) {
    setObjectName("map.footer");
    setFixedHeight(footerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&canvas_, &MapCanvas::hoverChanged, this, &MapFooter::refresh);
    connect(&model_, &AppModel::mapSelectionChanged, this, &MapFooter::refresh);
    connect(&model_, &AppModel::treeVersionChanged, this, &MapFooter::refresh);
    connect(&StoredSettings::shared(), &StoredSettings::changed, this, &MapFooter::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MapFooter::refresh);
    // No signal has arrived yet, so the first text is set here; without it the name would stay
    // empty until something changed.
    refresh();
}

// A hovered cell wins over the selection, and pooling is tested first because a pooled cell's node
// is the folder, not an item to detail. A hover on node 7 with a count of 12 gives aggregate 7;
// with a count of 0 it gives details 7 even if node 3 is selected; no hover gives details 3. Only
// the legend leaves the node empty, so callers dereference it for the other two kinds.
MapFooter::Choice MapFooter::choose(const std::optional<TreemapCell>& hover,
                                    const std::optional<int32_t>& selection) {
    if (hover && hover->aggregateCount >= 1) return {Kind::aggregate, hover->node};
    const std::optional<int32_t> target = hover ? std::optional<int32_t>(hover->node) : selection;
    if (!target) return {Kind::legend, std::nullopt};
    return {Kind::details, target};
}

QSize MapFooter::sizeHint() const { return {600, footerHeight}; }

void MapFooter::refresh() {
    QString name;
    // With no scan the name is set to an empty string, which also clears the text of an earlier
    // scan.
    if (model_.scan()) {
        const ScanTree& tree = *model_.scan()->tree;
        const Choice choice = choose(canvas_.hover(), model_.mapSelection());
        switch (choice.kind) {
        case Kind::aggregate:
            // The aggregate kind is chosen only when a cell is hovered, which is why the hover is
            // dereferenced here without a test.
            name = qt(L("%d smaller items in %@ · %@", canvas_.hover()->aggregateCount,
                        tree.displayName(*choice.node), ByteFormat::string(canvas_.hover()->aggregateSize)));
            break;
        case Kind::details:
            name = qt(abbreviatingHome(tree.displayPath(*choice.node)));
            break;
        case Kind::legend:
            name = qt(
                L("Double-click a folder to open it. Pinch to zoom, drag to pan. Right-click for actions."));
            break;
        }
    }
    setAccessibleName(name);
    update();
}

void MapFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QApplication::palette().color(QPalette::Window));
    painter.setPen(tokenColor(Token::hairline));
    painter.drawLine(0, 0, width(), 0);
    // The painters below need a tree, so without a scan just the background and the top hairline
    // appear.
    if (!model_.scan()) return;
    const Choice choice = choose(canvas_.hover(), model_.mapSelection());
    switch (choice.kind) {
    case Kind::aggregate:
        paintAggregate(painter, *canvas_.hover());
        break;
    case Kind::details:
        paintDetails(painter, *choice.node);
        break;
    case Kind::legend:
        paintLegend(painter);
        break;
    }
}

void MapFooter::paintAggregate(QPainter& painter, const TreemapCell&) {
    painter.setFont(textFont(TextStyle::callout));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(sideMargin, 0, -sideMargin, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     accessibleName());
}

void MapFooter::paintLegend(QPainter& painter) {
    const MapPalette palette = StoredSettings::shared().mapPalette();
    const QFont caption = textFont(TextStyle::caption2);
    int right = width() - sideMargin;
    painter.setRenderHint(QPainter::Antialiasing);
    // Entries are placed from the right edge inwards, so walking the categories backwards makes
    // them read in category order from left to right.
    for (auto it = allFileCategories.rbegin(); it != allFileCategories.rend(); ++it) {
        const int left = drawFromRight(painter, right, qt(title(*it)), caption,
                                       tokenColor(Token::textSecondary), height());
        // With a title starting at 548 the swatch spans 536 to 545, and the next title ends at
        // 524.
        const QRectF square(left - 3 - swatch, (height() - swatch) / 2.0, swatch, swatch);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Tokens::rgb(colorValue(palette, *it)));
        painter.drawRoundedRect(square, 2, 2);
        right = static_cast<int>(square.left()) - spacing;
    }
    painter.setFont(textFont(TextStyle::callout));
    painter.setPen(tokenColor(Token::textSecondary));
    // The hint gets what the legend left over and is elided to fit: with `right` at 300 it runs
    // from 12 to 288.
    const QRect hint(sideMargin, 0, right - sideMargin - spacing, height());
    painter.drawText(hint, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(accessibleName(), Qt::ElideRight, hint.width()));
}

void MapFooter::paintDetails(QPainter& painter, int32_t node) {
    const ScanTree& tree = *model_.scan()->tree;
    const ScanNode n = tree[node];
    const std::string path = tree.path(node);
    // A package is a directory too, but its icon is looked up as a non-folder. The file count
    // below tests the directory flag alone, so packages show one as well.
    const bool folder = n.flags.contains(NodeFlags::directory) && !n.flags.contains(NodeFlags::package);
    FileIcon::paint(painter, QRect(sideMargin, (height() - 18) / 2, 18, 18), FileIcon::lookFor(path, folder),
                    devicePixelRatioF());

    // From the right: both sizes, the file count of a folder, then the sharing flags.
    int right = width() - sideMargin;
    // Space is claimed from the right in order of drawing: the sizes always keep the edge, and the
    // path, drawn last, takes the remainder.
    right = drawFromRight(painter, right,
                          qt(L("%@ on disk · %@ content", ByteFormat::string(n.allocatedSize),
                               ByteFormat::string(n.logicalSize))),
                          textFont(TextStyle::callout, std::nullopt, true),
                          palette().color(QPalette::WindowText), height()) -
            spacing;
    const QColor secondary = tokenColor(Token::textSecondary);
    if (n.flags.contains(NodeFlags::directory))
        right = drawFromRight(painter, right, qt(Ln("%@ files", n.fileCount, ByteFormat::count(n.fileCount))),
                              textFont(TextStyle::caption, std::nullopt, true), secondary, height()) -
                spacing;
    const struct {
        NodeFlags::Member flag;
        const char* text;
        const char* symbol;
    } labels[] = {{NodeFlags::sparse, textKey("sparse"), "circle.dotted"},
                  {NodeFlags::hardLinked, textKey("hard-linked"), "link"},
                  {NodeFlags::mayShareBlocks, textKey("may share blocks"), "square.on.square.dashed"}};
    // Flags are independent, so none or several may appear; the first in the table ends up
    // rightmost.
    for (const auto& label : labels) {
        if (!n.flags.contains(label.flag)) continue;
        right = drawFromRight(painter, right, qt(L(label.text)), textFont(TextStyle::caption), secondary,
                              height());
        const int side = 12;
        painter.drawPixmap(right - 3 - side, (height() - side) / 2,
                           Symbols::pixmap(label.symbol, secondary, side, devicePixelRatioF()));
        // The symbol and its gap lie left of the text, so both are subtracted: text starting at
        // 400 puts the symbol at 385 and the next label's end at 373.
        right -= 3 + side + spacing;
    }

    const int left = sideMargin + 18 + 8;
    painter.setFont(textFont(TextStyle::callout));
    painter.setPen(palette().color(QPalette::WindowText));
    // The labels can reach past the icon in a narrow window; the width then becomes 0 instead of
    // negative. Eliding in the middle keeps both the start of the path and the item's own name.
    const QRect pathRect(left, 0, std::max(0, right - left), height());
    painter.drawText(pathRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(accessibleName(), Qt::ElideMiddle, pathRect.width()));
}

} // namespace pelx
