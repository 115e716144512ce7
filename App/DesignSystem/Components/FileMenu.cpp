/*
 * Appends the file actions to the caller's menu, wiring each to its own copies of the path and
 * callback, so neither argument has to outlive the call.
 */
#include "DesignSystem/Components/FileMenu.h"

#include <QMenu>

#include "StorageAccounting/Localizer.h"

namespace pelx::FileMenu {

void addItems(QMenu& menu, const std::string& path, const FileActions& actions) {
    QAction* reveal = menu.addAction(QString::fromStdString(L("Reveal in Finder")));
    QObject::connect(reveal, &QAction::triggered, &menu, [path, run = actions.reveal] {
        // An unset callback leaves its item in the menu; choosing it does nothing.
        if (run) run(path);
    });
    QAction* look = menu.addAction(QString::fromStdString(L("Quick Look")));
    QObject::connect(look, &QAction::triggered, &menu, [path, run = actions.quickLook] {
        if (run) run({path});
    });
    QAction* copy = menu.addAction(QString::fromStdString(L("Copy Path")));
    QObject::connect(copy, &QAction::triggered, &menu, [path, run = actions.copyPath] {
        if (run) run(path);
    });
}

} // namespace pelx::FileMenu
