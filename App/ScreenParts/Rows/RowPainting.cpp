/*
 * Paints the pieces of a list row for delegates, which call these functions one after another with
 * the same style option. The option's selected flag decides both the background and the ink, so
 * the two must be drawn from the same option to match. Nothing is kept between calls.
 */
#include "ScreenParts/Rows/RowPainting.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ControlColors.h"
#include "DesignSystem/Symbols.h"

namespace pelx::RowPainting {

namespace {

bool selected(const QStyleOptionViewItem& option) { return option.state.testFlag(QStyle::State_Selected); }

} // namespace

void background(QPainter& painter, const QStyleOptionViewItem& option) {
    // A selected row is filled flat and never reaches the style's own item panel.
    if (selected(option)) {
        painter.fillRect(option.rect, ControlColors::selectedRow(Appearance::shared().scheme()));
        return;
    }
    const QWidget* widget = option.widget;
    // An option may carry no widget; the application's style then draws the panel.
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);
}

QColor ink(const QStyleOptionViewItem& option, Token token) {
    return selected(option) ? ControlColors::onSelectedRow(token, Appearance::shared().scheme())
                            : tokenColor(token);
}

QColor primary(const QStyleOptionViewItem& option) { return option.palette.color(QPalette::Text); }

QRect checkboxRect(const QRect& row, int left) {
    // For a row at 0 with height 31, the centre is 15 and the top 15 - 7 = 8, leaving 8 pixels
    // above and below.
    return {left, row.center().y() - checkboxSide / 2, checkboxSide, checkboxSide};
}

void checkbox(QPainter& painter, const QRect& square, bool on) {
    if (on)
        symbol(painter, square, "checkmark.square.fill", tokenColor(Token::accent));
    else
        symbol(painter, square, "square", tokenColor(Token::textTertiary));
}

void symbol(QPainter& painter, const QRect& square, const char* name, const QColor& color) {
    // The side is in logical pixels, so the ratio goes along for dense screens. Only the width is
    // used as the side.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(square.topLeft(), Symbols::pixmap(name, color, square.width(), ratio));
}

void text(QPainter& painter, const QRect& rect, const QString& text, Qt::TextElideMode elide, int alignment) {
    // Measured with the painter's current font, so set the font before the call.
    painter.drawText(rect, alignment | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, elide, rect.width()));
}

} // namespace pelx::RowPainting
