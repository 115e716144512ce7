/*
 * Derives the desktop id and the icon's resource path from one build-time macro, so the two cannot
 * diverge.
 */
#include "Shell/AppIdentity.h"

#include <QApplication>

namespace pelx::AppIdentity {

QString desktopId() { return QStringLiteral(PELX_DESKTOP_ID); }

QIcon icon() { return QIcon(QStringLiteral(":/icon/" PELX_DESKTOP_ID ".svg")); }

void apply() {
    QApplication::setWindowIcon(icon());
    QGuiApplication::setDesktopFileName(desktopId());
}

} // namespace pelx::AppIdentity
