/*
 * Measures, paints and handles input for two kinds of row: group headers of fixed height and items
 * whose texts wrap. The size hint and the painting of an item take their geometry from the same
 * layout function, so the texts drawn fit the height the view was given. That function gets its
 * wrapped heights from a cache, because the view may ask for many rows. The checkbox rectangle is
 * likewise shared by painting and hit testing. Input ends in a signal carrying the row number, and
 * the plan itself is left as it is.
 */
#include "ScreenParts/Cleanup/CleanupPreviewRowDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/FileIcon.h"
#include "DesignSystem/Components/RiskBadge.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Model/QtText.h"
#include "ScreenParts/Cleanup/CleanupPreviewListModel.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int sideMargin = 10;
constexpr int verticalMargin = 6;
constexpr int spacing = 8;
constexpr int lineSpacing = 2;
constexpr int checkboxSide = 15;
constexpr int iconSide = 20;
// Reserved at the right of each item row by both layout and paint. Changing it changes the width
// the texts wrap at, and so the row heights.
constexpr int sizeColumnWidth = 120;
constexpr int headerHeight = 30;
constexpr int badgePadding = 7;

// The cast is unchecked, so the view must show a CleanupPreviewListModel directly: an index from a
// proxy model would carry the proxy here.
const CleanupPreviewListModel& listOf(const QModelIndex& index) {
    return *static_cast<const CleanupPreviewListModel*>(index.model());
}

} // namespace

// Geometry of one item row. The text column is in the coordinates of the row rectangle passed in,
// and a part height of 0 means that part is absent and takes no gap.
struct CleanupPreviewRowDelegate::Layout {
    QRect textColumn;
    int pathHeight = 0;
    int reasonHeight = 0;
    int consequenceHeight = 0;
    int noteHeight = 0;
    int height = 0;
};

// The fonts are made once and shared by measuring and painting. Cached heights rely on their
// staying the same, so code that replaces a font must also empty the cache.
CleanupPreviewRowDelegate::CleanupPreviewRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), pathFont_(textFont(TextStyle::callout)),
      captionFont_(textFont(TextStyle::caption)), noteFont_(textFont(TextStyle::caption, QFont::Medium)),
      sizeFont_(textFont(TextStyle::body, QFont::Medium, true)), categoryFont_(textFont(TextStyle::caption2)),
      badgeFont_(textFont(TextStyle::caption, QFont::Medium)) {}

// Both paint and editorEvent call this, so the box that is clicked is the box that is drawn.
QRect CleanupPreviewRowDelegate::checkboxRect(const QRect& row) {
    return {row.left() + sideMargin, row.top() + verticalMargin + 1, checkboxSide, checkboxSide};
}

// Returns the height of a text wrapped at the given width, measuring each text once per width and
// weight. The key leaves out family and size, which works because both fonts passed in are caption
// fonts; a font of another size would need its size in the key.
int CleanupPreviewRowDelegate::wrappedHeight(const QFont& font, int width, const std::string& text) const {
    if (text.empty()) return 0;
    // The cache holds heights for one width at a time. A resize empties it, which also keeps it
    // from growing with every width passed through while dragging.
    if (width != measuredWidth_) {
        heights_.clear();
        measuredWidth_ = width;
    }
    // The weight keeps a text in the two caption weights apart.
    const auto [cached, added] = heights_.try_emplace(std::to_string(font.weight()) + '\n' + text, 0);
    // Measured only when the key is new. The rectangle is far taller than any expected text, so
    // the width alone decides where lines break.
    if (added)
        cached->second =
            QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, qt(text)).height();
    return cached->second;
}

// Computes where an item's texts go and how tall its row is. For a row 600 wide starting at 0,
// left is 10 + 15 + 8 + 20 + 8 = 61, right is 599 - 10 - 120 - 8 = 461, and the texts wrap at 400.
// It must not be called for a header, whose item field is not meaningful.
CleanupPreviewRowDelegate::Layout CleanupPreviewRowDelegate::layout(const QRect& row,
                                                                    const QModelIndex& index) const {
    const CleanupPreviewListModel& list = listOf(index);
    const CleanupItem& item = list.item(list.row(index.row()));
    Layout shape;
    const int left = row.left() + sideMargin + checkboxSide + spacing + iconSide + spacing;
    const int right = row.right() - sideMargin - sizeColumnWidth - spacing;
    // A row narrower than its fixed columns would give a zero or negative width, so at least 1 is
    // used for wrapping.
    const int width = std::max(1, right - left);
    shape.pathHeight = QFontMetrics(pathFont_).height();
    shape.reasonHeight = wrappedHeight(captionFont_, width, item.reason);
    shape.consequenceHeight = wrappedHeight(captionFont_, width, item.consequence);
    if (item.confidenceNote) shape.noteHeight = wrappedHeight(noteFont_, width, *item.confidenceNote);
    int text = shape.pathHeight;
    // An absent part adds neither height nor gap. With a path of 16, a reason of 14, a consequence
    // of 28 and no note, the text is 16 + 16 + 30 = 62 high and the row 62 + 12 = 74.
    for (const int part : {shape.reasonHeight, shape.consequenceHeight, shape.noteHeight})
        if (part > 0) text += lineSpacing + part;
    shape.textColumn = QRect(left, row.top() + verticalMargin, width, text);
    // Short texts still leave room for the icon: the content is at least 22 high, so the row is at
    // least 34.
    shape.height = std::max(text, iconSide + 2) + 2 * verticalMargin;
    return shape;
}

QSize CleanupPreviewRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    // No width asked: the list stretches rows to its viewport, and a width kept from before a
    // scroll bar appeared would scroll the sheet sideways. The height follows the list's width.
    const CleanupPreviewListModel& list = listOf(index);
    // Answered before layout is reached, since layout reads an item and a header has none.
    if (list.row(index.row()).header) return {0, headerHeight};
    return {0, layout(option.rect, index).height};
}

void CleanupPreviewRowDelegate::paintHeader(QPainter& painter, const QRect& row,
                                            const QModelIndex& index) const {
    const CleanupPreviewListModel::Row& header = listOf(index).row(index.row());
    const QFontMetrics metrics(badgeFont_);
    const QString riskTitle = qt(title(header.risk));
    const int symbolSide = metrics.height();
    // The width adds up padding, symbol, a gap of 3, title and padding. With a font height of 14
    // and a title 40 wide that is 7 + 14 + 3 + 40 + 7 = 71, in a badge 18 high.
    const QRect badge(row.left() + sideMargin, row.center().y() - (metrics.height() + 4) / 2,
                      badgePadding + symbolSide + 3 + metrics.horizontalAdvance(riskTitle) + badgePadding,
                      metrics.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RiskBadge::background(header.risk));
    // A radius of half the height rounds both ends fully.
    painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    const QColor riskColour = tokenColor(RiskBadge::riskToken(header.risk));
    // The badge is 4 taller than the symbol, so an offset of 2 centres it.
    painter.drawPixmap(badge.left() + badgePadding, badge.top() + 2,
                       Symbols::pixmap(RiskBadge::riskSymbol(header.risk), riskColour, symbolSide,
                                       painter.device()->devicePixelRatioF()));
    painter.setPen(riskColour);
    painter.setFont(badgeFont_);
    // Starts past the same padding, symbol and gap that the badge's width was computed from;
    // change them together.
    painter.drawText(badge.adjusted(badgePadding + symbolSide + 3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     riskTitle);
    painter.setPen(tokenColor(Token::textSecondary));
    painter.setFont(captionFont_);
    const QString summary =
        qt(Ln("%@ items · %@", static_cast<int64_t>(header.count),
              ByteFormat::count(static_cast<int64_t>(header.count)), ByteFormat::string(header.total)));
    painter.drawText(
        QRect(badge.right() + spacing, row.top(), row.right() - badge.right() - spacing, row.height()),
        Qt::AlignVCenter | Qt::AlignLeft, summary);
}

void CleanupPreviewRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The view paints its rows with one painter, so both ways out of this function restore the
    // pen, font and hints changed here.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const CleanupPreviewListModel& list = listOf(index);
    const CleanupPreviewListModel::Row& row = list.row(index.row());
    if (row.header) {
        paintHeader(*painter, option.rect, index);
        painter->restore();
        return;
    }
    // Filled before anything else, so the translucent tint lies beneath the texts and icons.
    if (option.state & QStyle::State_Selected) {
        QColor tint = tokenColor(Token::accent);
        tint.setAlphaF(0.12f);
        painter->fillRect(option.rect, tint);
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    const CleanupItem& item = list.item(row);
    const Layout shape = layout(option.rect, index);
    const QRect box = checkboxRect(option.rect);
    // Drawn ticked for each item, as a listed item is one that is in the plan. There is no
    // unticked look to paint.
    painter->drawPixmap(box.topLeft(), Symbols::pixmap("checkmark.square.fill", tokenColor(Token::accent),
                                                       checkboxSide, ratio));
    // QRect::right() is the last pixel inside the box, hence the + 1. The icon then starts at 33
    // from the row's left edge, which matches the text start of 61 in layout.
    FileIcon::paint(*painter,
                    QRect(box.right() + 1 + spacing, option.rect.top() + verticalMargin, iconSide, iconSide),
                    list.look(row), ratio);

    // First line: the path, and "running" after it when its application runs.
    QRect line(shape.textColumn.left(), shape.textColumn.top(), shape.textColumn.width(), shape.pathHeight);
    // The whole line belongs to the path unless the "running" label takes its share.
    int pathWidth = line.width();
    if (list.isBusy(row)) {
        const QString running = qt(L("running"));
        const QFontMetrics metrics(captionFont_);
        const int labelWidth = metrics.height() + 3 + metrics.horizontalAdvance(running);
        // The label keeps its full width and the path gives way. On a line of 400, with a caption
        // height of 14 and a word 46 wide, the label takes 63 and the path gets 400 - 63 - 6 =
        // 331. The lower bound of 0 covers lines narrower than the label.
        pathWidth = std::max(0, line.width() - labelWidth - 6);
        const QColor review = tokenColor(Token::review);
        const QRect label(line.left() + pathWidth + 6, line.top(), labelWidth, line.height());
        painter->drawPixmap(label.left(), label.center().y() - metrics.height() / 2,
                            Symbols::pixmap("play.circle", review, metrics.height(), ratio));
        painter->setPen(review);
        painter->setFont(captionFont_);
        painter->drawText(label.adjusted(metrics.height() + 3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          running);
    }
    const QPalette& colours = option.palette;
    painter->setPen(colours.color(QPalette::Text));
    painter->setFont(pathFont_);
    const QString path = qt(abbreviatingHome(item.path));
    // Eliding in the middle keeps both the start of the path and the file's name in view.
    painter->drawText(QRect(line.left(), line.top(), pathWidth, line.height()),
                      Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(pathFont_).elidedText(path, Qt::ElideMiddle, pathWidth));

    // The first pixel below the path line. From here y advances by the same gaps and heights that
    // layout added up, so the last paragraph ends where the text column does.
    int y = line.bottom() + 1;
    const auto paragraph = [&](const QString& text, const QFont& font, Token token, int height) {
        // Mirrors layout, which adds no gap for an empty part; drawing one here would shift the
        // paragraphs below it.
        if (height <= 0) return;
        y += lineSpacing;
        painter->setPen(tokenColor(token));
        painter->setFont(font);
        // Must wrap with the same flag, font and width as wrappedHeight measured with, or lines
        // could fall outside the height reserved for them.
        painter->drawText(QRect(line.left(), y, line.width(), height), Qt::TextWordWrap | Qt::AlignLeft,
                          text);
        y += height;
    };
    paragraph(qt(item.reason), captionFont_, Token::textSecondary, shape.reasonHeight);
    paragraph(qt(item.consequence), captionFont_, Token::textSecondary, shape.consequenceHeight);
    if (item.confidenceNote) paragraph(qt(*item.confidenceNote), noteFont_, Token::review, shape.noteHeight);

    // Size column: the allocated size over the category.
    const QRect sizes(option.rect.right() - sideMargin - sizeColumnWidth, option.rect.top() + verticalMargin,
                      sizeColumnWidth, QFontMetrics(sizeFont_).height());
    painter->setPen(colours.color(QPalette::Text));
    painter->setFont(sizeFont_);
    painter->drawText(sizes, Qt::AlignRight | Qt::AlignVCenter,
                      qt(ByteFormat::string(item.measurement.allocated)));
    painter->setPen(tokenColor(Token::textTertiary));
    painter->setFont(categoryFont_);
    painter->drawText(
        QRect(sizes.left(), sizes.bottom() + 2, sizes.width(), QFontMetrics(categoryFont_).height()),
        Qt::AlignRight | Qt::AlignVCenter, qt(title(item.category)));
    painter->restore();
}

bool CleanupPreviewRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Headers have no checkbox, so their events, like those without a valid index, go to the base
    // class.
    if (!index.isValid() || listOf(index).row(index.row()).header)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Acts on release, so the press still reaches the view for its usual selection handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        // The clickable area reaches 4 beyond the box on each side, making a target of 23 by 23
        // around a box of 15.
        if (click->button() == Qt::LeftButton &&
            checkboxRect(option.rect).adjusted(-4, -4, 4, 4).contains(click->position().toPoint())) {
            // A connected slot may reset the model and invalidate the index, so nothing uses it
            // after the signal.
            emit excludeRequested(index.row());
            return true;
        }
    }
    // Returning true marks the key as handled, which keeps the view from also applying Space to
    // the selection.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        emit excludeRequested(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace pelx
