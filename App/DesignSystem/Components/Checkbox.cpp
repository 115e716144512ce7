/*
 * Draws a two-state symbol button whose shown state belongs to the caller. A click runs the stored
 * callback, the caller decides, and `setOn` then repaints and tells assistive technology; the base
 * class's own checked state is not used.
 */
#include "DesignSystem/Components/Checkbox.h"

#include <QAccessible>
#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Symbols.h"

namespace pelx {

namespace {

constexpr int side = 15;

} // namespace

Checkbox::Checkbox(bool isOn, const QString& label, std::function<void()> toggle, QWidget* parent)
    : QAbstractButton(parent), on_(isOn) {
    installComponentAccessibility();
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [run = std::move(toggle)] {
        if (run) run();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void Checkbox::setOn(bool on) {
    // An unchanged value stops here, so it causes neither a repaint nor an accessibility event.
    if (on == on_) return;
    on_ = on;
    update();
    QAccessible::State changed;
    // The flag says which state changed, not its new value. A listener that then asks the
    // interface gets `isOn`, so `on_` must be set before the event goes out.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize Checkbox::sizeHint() const { return {side + 4, side + 4}; }

void Checkbox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap face =
        on_ ? Symbols::pixmap("checkmark.square.fill", tokenColor(Token::accent), side, devicePixelRatioF())
            : Symbols::pixmap("square", tokenColor(Token::textTertiary), side, devicePixelRatioF());
    painter.drawPixmap((width() - side) / 2, (height() - side) / 2, face);
}

} // namespace pelx
