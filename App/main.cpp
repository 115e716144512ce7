#include <QApplication>

#include "Model/AppModel.h"
#include "Platform/DialogWorkspace.h"
#include "Platform/PortalSettings.h"
#include "Shell/RootWindow.h"
#include "Shell/SchemeFollower.h"
#include "StorageAccounting/Localizer.h"

int main(int argc, char** argv) {
    using namespace pelx;
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setApplicationDisplayName(QString::fromStdString(L("Pelx Clean")));

    DialogWorkspace workspace;
    AppModel model(LaunchOptions::fromProcess(), {.workspace = &workspace});
    PortalSettings desktop;
    const SchemeFollower scheme(model.launch().appearance, desktop);

    RootWindow window(model);
    workspace.setWindow(&window);
    window.show();
    return QApplication::exec();
}
