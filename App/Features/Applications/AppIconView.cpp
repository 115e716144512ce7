/*
 * Paints one application's icon in a square, taking the pixmap from the shared `AppIcons` and
 * falling back to a symbol. The widget keeps the key and no pixmap: each paint asks `AppIcons`
 * again, so the `loaded` and `changed` signals need only trigger a repaint. The static `paint`
 * holds the drawing, which lets code without a widget use it too.
 */
#include "Features/Applications/AppIconView.h"

#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Tokens.h"
#include "Platform/AppIcons.h"

namespace pelx {

namespace {

/// Drawn where the desktop shows no icon: a window, which no control looks like.
constexpr const char* applicationSymbol = "app.window";

} // namespace

AppIconView::AppIconView(std::string key, int side, QWidget* parent) : QWidget(parent), key_(std::move(key)) {
    installComponentAccessibility();
    setFixedSize(side, side);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&AppIcons::shared(), &AppIcons::loaded, this, qOverload<>(&QWidget::update));
}

void AppIconView::paint(QPainter& painter, const QRect& area, const std::string& key, const QColor& ink) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The request is in device pixels: an area 28 wide at ratio 2 asks for 56.
    QPixmap icon = AppIcons::shared().pixmap(key, int(area.width() * ratio));
    if (icon.isNull()) {
        painter.drawPixmap(area.topLeft(), Symbols::pixmap(applicationSymbol, ink, area.width(), ratio));
        return;
    }
    // Without this, a 56-pixel pixmap would count as 56 points wide and spill over a 28-point
    // area.
    icon.setDevicePixelRatio(ratio);
    const QSizeF drawn = icon.deviceIndependentSize();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QPointF(area.left() + (area.width() - drawn.width()) / 2,
                               area.top() + (area.height() - drawn.height()) / 2),
                       icon);
    painter.restore();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), key_, tokenColor(Token::textSecondary));
}

} // namespace pelx
