#include "DesignSystem/Components/ProportionBar.h"

#include <QPainter>

#include <cmath>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"

namespace pelx {

ProportionBar::ProportionBar(double fraction, Fill fill, int height, QWidget* parent)
    : QWidget(parent), fraction_(fraction), fill_(std::move(fill)) {
    installComponentAccessibility();
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ProportionBar::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

double ProportionBar::fillWidth(double fraction, double width) {
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    return std::max(2.0, width * clamped);
}

void ProportionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(tokenColor(Token::hairline));
    painter.drawRoundedRect(rect(), radius, radius);
    const QColor fill =
        std::holds_alternative<Token>(fill_) ? tokenColor(std::get<Token>(fill_)) : std::get<QColor>(fill_);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(fraction_, width()), height()), radius, radius);
}

} // namespace pelx
