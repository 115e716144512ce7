/*
 * Builds a parentless progress bar; its empty 0 to 0 range makes Qt show it as indeterminate.
 */
#include "DesignSystem/Components/BusyBar.h"

namespace pelx {

QProgressBar* makeBusyBar(const QString& objectName) {
    auto* bar = new QProgressBar;
    bar->setObjectName(objectName);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    return bar;
}

} // namespace pelx
