#include <QApplication>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Motion.h"
#include "DesignSystem/StoredSettings.h"
#include "Model/AppModel.h"
#include "Platform/DialogWorkspace.h"
#include "Platform/PortalSettings.h"
#include "Shell/RootWindow.h"
#include "StorageAccounting/Localizer.h"

int main(int argc, char** argv) {
    using namespace pelx;
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setApplicationDisplayName(QString::fromStdString(L("Pelx Clean")));

    DialogWorkspace workspace;
    AppModel model(LaunchOptions::fromProcess(), {.workspace = &workspace});
    // A launch appearance wins over the stored setting for the whole run.
    const std::optional<std::string>& launchAppearance = model.launch().appearance;
    PortalSettings desktop;
    Motion::setAnimationsWanted(desktop);
    Appearance::shared().follow(launchAppearance ? QString::fromStdString(*launchAppearance)
                                                 : StoredSettings::shared().appearance(),
                                desktop);

    RootWindow window(model);
    workspace.setWindow(&window);
    window.show();
    return QApplication::exec();
}
