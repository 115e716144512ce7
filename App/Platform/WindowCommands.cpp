/*
 * Lets a dialog answer application-wide shortcuts by sharing the window's own action objects with
 * it, not copies.
 */
#include "Platform/WindowCommands.h"

#include <QAction>
#include <QWidget>

namespace pelx::WindowCommands {

void shareWith(QWidget& dialog, const QWidget* window) {
    if (!window) return;
    for (QAction* action : window->actions())
        if (action->shortcutContext() == Qt::ApplicationShortcut) dialog.addAction(action);
}

} // namespace pelx::WindowCommands
