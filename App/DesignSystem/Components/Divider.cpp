/*
 * Colours a plain line frame through its foreground role, so a new palette recolours it without
 * extra code.
 */
#include "DesignSystem/Components/Divider.h"

#include <QFrame>

namespace pelx {

QFrame* makeDivider() {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    return divider;
}

} // namespace pelx
