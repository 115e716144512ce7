#pragma once

#include <QPainter>
#include <QWidget>

#include "DesignSystem/Appearance.h"

namespace pelx {

/// Which edge of a bar carries its one-pixel divider.
enum class BarEdge { top, bottom };

/// Paints the material of the bars that frame the main window's screens: a `surface` fill
/// with a `hairline` divider along `edge`. Main thread.
inline void paintBarMaterial(QWidget& bar, BarEdge edge) {
    QPainter painter(&bar);
    painter.fillRect(bar.rect(), tokenColor(Token::surface));
    const int y = edge == BarEdge::top ? 0 : bar.height() - 1;
    painter.fillRect(0, y, bar.width(), 1, tokenColor(Token::hairline));
}

} // namespace pelx
