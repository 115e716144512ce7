#include "DesignSystem/Components/ProminentButton.h"

#include <QPainter>

#include "DesignSystem/Appearance.h"

namespace pelx {

namespace {

constexpr int horizontalPadding = 14;
constexpr int verticalPadding = 6;
constexpr qreal radius = 6;
constexpr qreal disabledOpacity = 0.4;

} // namespace

ProminentButton::ProminentButton(const QString& text, Token tint, QWidget* parent)
    : QPushButton(text, parent), tint_(tint) {
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ProminentButton::setTint(Token tint) {
    tint_ = tint;
    update();
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(disabledOpacity);
    QColor fill = tokenColor(tint_);
    if (isDown()) fill = fill.darker(115);
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(hasFocus() ? QPen(fill.darker(140), 2) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(face, radius, radius);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pelx
