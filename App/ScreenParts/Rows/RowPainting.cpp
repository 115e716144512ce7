#include "ScreenParts/Rows/RowPainting.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"

namespace pelx::RowPainting {

void background(QPainter& painter, const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);
}

QRect checkboxRect(const QRect& row, int left) {
    return {left, row.center().y() - checkboxSide / 2, checkboxSide, checkboxSide};
}

void checkbox(QPainter& painter, const QRect& square, bool on) {
    if (on)
        symbol(painter, square, "checkmark.square.fill", Token::accent);
    else
        symbol(painter, square, "square", Token::textTertiary);
}

void symbol(QPainter& painter, const QRect& square, const char* name, Token token) {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(square.topLeft(), Symbols::pixmap(name, tokenColor(token), square.width(), ratio));
}

void text(QPainter& painter, const QRect& rect, const QString& text, Qt::TextElideMode elide, int alignment) {
    painter.drawText(rect, alignment | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, elide, rect.width()));
}

} // namespace pelx::RowPainting
