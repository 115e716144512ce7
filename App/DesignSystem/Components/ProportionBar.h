#pragma once

#include <QColor>
#include <QWidget>

#include <variant>

#include "DesignSystem/Tokens.h"

namespace pelx {

/// A capsule track (`hairline`) across the full width, `height` points high, with a fill of
/// the given colour from the leading edge: max(2, width × fraction), the fraction clamped to
/// 0…1 (negative or not a number counts as 0). Hidden from assistive technology: screens say
/// the value in text beside it. Main thread.
class ProportionBar : public QWidget {
    Q_OBJECT
public:
    /// A token (resolved at paint time) or a fixed colour such as a palette's.
    using Fill = std::variant<Token, QColor>;

    ProportionBar(double fraction, Fill fill, int height, QWidget* parent = nullptr);
    void setFraction(double fraction);

    /// The fill's width in a bar `width` wide.
    [[nodiscard]] static double fillWidth(double fraction, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    Fill fill_;
};

} // namespace pelx
