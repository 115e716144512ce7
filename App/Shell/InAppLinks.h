#pragma once

#include <QObject>
#include <QUrl>

namespace pelx {

/// Opens the program's own links ("pelxclean://…", such as the page about read permissions)
/// inside the program: once installed, `QDesktopServices::openUrl` hands every such link here
/// and nothing outside is launched. The page opens window-modal on the active window. Main
/// thread.
class InAppLinks : public QObject {
    Q_OBJECT
public:
    /// Installs the handler once for the process; later calls do nothing.
    static void install();

public slots:
    /// Shows the page `link` names; an unknown page shows nothing.
    void open(const QUrl& link);

private:
    InAppLinks() = default;
};

} // namespace pelx
