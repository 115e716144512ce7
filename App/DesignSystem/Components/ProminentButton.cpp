#include "DesignSystem/Components/ProminentButton.h"

#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ControlColors.h"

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
    setAttribute(Qt::WA_Hover); // repaint when the pointer enters or leaves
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
    const ColorScheme scheme = Appearance::shared().scheme();
    const ControlColors::Filled colors = ControlColors::filled(tint_, scheme);
    // Engaging moves the face toward the plain text colour, away from the text on it.
    const auto press = isDown()       ? ControlColors::Press::pressed
                       : underMouse() ? ControlColors::Press::hovered
                                      : ControlColors::Press::none;
    const QColor fill = ControlColors::engaged(colors.fill, ControlColors::text(scheme), press);
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(hasFocus() ? QPen(ControlColors::text(scheme), 2) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(face, radius, radius);
    painter.setPen(colors.text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pelx
