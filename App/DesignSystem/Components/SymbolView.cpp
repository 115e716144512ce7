#include "DesignSystem/Components/SymbolView.h"

#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Symbols.h"

namespace pelx {

SymbolView::SymbolView(std::string symbol, Token token, int side, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), token_(token), side_(side) {
    installComponentAccessibility();
    setFixedSize(side, side);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, Symbols::pixmap(symbol_, tokenColor(token_), side_, devicePixelRatioF()));
}

} // namespace pelx
