#pragma once

#include <QPushButton>

#include "DesignSystem/Tokens.h"

namespace pelx {

/// A filled push button: legible text on a rounded rectangle of a token's colour (both resolved at
/// paint time through ControlColors::filled), faded while disabled, with a focus ring when it has the
/// keyboard focus. It is never auto-default: only a caller that makes it the default lets Return press it.
/// Main thread.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    ProminentButton(const QString& text, Token tint, QWidget* parent = nullptr);

    void setTint(Token tint);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Token tint_;
};

} // namespace pelx
