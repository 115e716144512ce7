/*
 * Draws a result row directly with the painter and handles clicks on the button it paints, since
 * no real button widget exists in the list. putBackRect ties the two together: paint draws the
 * button there and editorEvent tests the click against the same rectangle. Both also ask
 * CleanupResultsRules::canPutBack, so a button that is not drawn cannot be clicked. A click only
 * emits putBackRequested with the row number; the record is changed elsewhere.
 */
#include "ScreenParts/Cleanup/CleanupResultsRowDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "ScreenParts/Cleanup/CleanupResultsListModel.h"
#include "ScreenParts/Cleanup/CleanupResultsRules.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

constexpr int sideMargin = 10;
constexpr int verticalMargin = 6;
constexpr int spacing = 8;
constexpr int symbolColumn = 18;
constexpr int sizeColumnWidth = 100;
constexpr int buttonPadding = 10;

struct StatusLook {
    const char* symbol;
    Token token;
};

// The switch has no default, so a compiler can warn when a new status is not handled. A value
// outside the enumeration falls through to the look of a failure.
StatusLook lookOf(DeletionStatus status) {
    switch (status) {
    case DeletionStatus::movedToTrash:
        return {"trash.circle.fill", Token::low};
    case DeletionStatus::permanentlyDeleted:
        return {"xmark.bin.circle.fill", Token::accentSecondary};
    case DeletionStatus::skipped:
        return {"arrow.uturn.right.circle", Token::textSecondary};
    case DeletionStatus::failed:
        return {"exclamationmark.octagon.fill", Token::high};
    case DeletionStatus::requiresManualAction:
        return {"hand.raised.circle.fill", Token::review};
    }
    return {"exclamationmark.octagon.fill", Token::high};
}

// The cast is unchecked: the index has to come straight from a CleanupResultsListModel, not from a
// proxy model placed in front of it.
const DeletionRecord& recordAt(const QModelIndex& index) {
    return static_cast<const CleanupResultsListModel*>(index.model())->record(index.row());
}

} // namespace

// Fonts and the button label are fixed here because measuring, painting and hit testing must agree
// on them.
CleanupResultsRowDelegate::CleanupResultsRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), pathFont_(textFont(TextStyle::callout)),
      outcomeFont_(textFont(TextStyle::caption)), sizeFont_(textFont(TextStyle::body, QFont::Medium, true)),
      buttonFont_(textFont(TextStyle::caption)), putBack_(QString::fromStdString(L("Put Back"))) {}

// QRect::right() is left + width - 1, hence the + 1. In a row from x = 0 with width 600, right()
// is 599; a button 70 wide starts at 599 - 10 - 70 + 1 = 520 and ends at 589, which leaves the 10
// pixels of side margin.
QRect CleanupResultsRowDelegate::putBackRect(const QRect& row) const {
    const QFontMetrics metrics(buttonFont_);
    const int width = metrics.horizontalAdvance(putBack_) + 2 * buttonPadding;
    const int height = metrics.height() + 8;
    return {row.right() - sideMargin - width + 1, row.top() + verticalMargin, width, height};
}

// The height does not depend on the row, so an empty rectangle is enough to ask for the button's
// height. With line heights of 16 and 13 the text takes 16 + 1 + 13 = 30, the button 13 + 8 = 21,
// and the row 30 + 12 = 42.
QSize CleanupResultsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width asked: the list stretches rows to its viewport, and the width it offers here is
    // its own, scroll bar included, which would push "Put Back" out of sight.
    const int text = QFontMetrics(pathFont_).height() + 1 + QFontMetrics(outcomeFont_).height();
    return {0, std::max(text, putBackRect({}).height()) + 2 * verticalMargin};
}

void CleanupResultsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const DeletionRecord& record = recordAt(index);
    const QRect row = option.rect;
    // The view uses one painter for many rows; without save and restore the pen, font and render
    // hint would carry over into the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) {
        QColor tint = tokenColor(Token::accent);
        tint.setAlphaF(0.12f);
        painter->fillRect(row, tint);
    }
    const StatusLook look = lookOf(record.status);
    const int top = row.top() + verticalMargin;
    painter->drawPixmap(row.left() + sideMargin, top,
                        Symbols::pixmap(look.symbol, tokenColor(look.token), symbolColumn,
                                        painter->device()->devicePixelRatioF()));

    // The button's space is reserved even when no button is drawn, so the sizes line up from row
    // to row. With the button at 520 in a row from x = 0, the size column spans 412 to 511, the
    // texts start at 10 + 18 + 8 = 36, and 412 - 8 - 36 = 368 pixels remain for them.
    const QRect button = putBackRect(row);
    const int right = button.left() - spacing;
    const QRect size(right - sizeColumnWidth, top, sizeColumnWidth, QFontMetrics(sizeFont_).height());
    const int left = row.left() + sideMargin + symbolColumn + spacing;
    // A very narrow row would give a negative width; it is held at 0.
    const int width = std::max(0, size.left() - spacing - left);
    const int pathHeight = QFontMetrics(pathFont_).height();
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(pathFont_);
    painter->drawText(QRect(left, top, width, pathHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(pathFont_).elidedText(
                          QString::fromStdString(abbreviatingHome(record.path)), Qt::ElideMiddle, width));
    painter->setPen(tokenColor(Token::textSecondary));
    painter->setFont(outcomeFont_);
    painter->drawText(QRect(left, top + pathHeight + 1, width, QFontMetrics(outcomeFont_).height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(outcomeFont_)
                          .elidedText(CleanupResultsListModel::outcome(record), Qt::ElideRight, width));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(sizeFont_);
    painter->drawText(size, Qt::AlignRight | Qt::AlignVCenter,
                      QString::fromStdString(ByteFormat::string(record.allocatedSize)));

    if (CleanupResultsRules::canPutBack(record)) {
        QStyleOptionButton face;
        face.rect = button;
        face.text = putBack_;
        face.state = QStyle::State_Enabled | QStyle::State_Raised;
        face.fontMetrics = QFontMetrics(buttonFont_);
        face.palette = option.palette;
        painter->setFont(buttonFont_);
        // The view's own style is preferred, as it can differ from the application's; the latter
        // serves when the option names no widget.
        const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &face, painter, option.widget);
    }
    painter->restore();
}

// Acts on the release of the left button inside the button's rectangle and returns true to mark
// the event as handled. Other events go on to the base class.
bool CleanupResultsRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (index.isValid() && event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton && CleanupResultsRules::canPutBack(recordAt(index)) &&
            putBackRect(option.rect).contains(click->position().toPoint())) {
            emit putBackRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace pelx
