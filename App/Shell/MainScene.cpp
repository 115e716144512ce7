#include "Shell/MainScene.h"

#include <QApplication>

#include "DesignSystem/DesignStyle.h"
#include "DesignSystem/Motion.h"
#include "Platform/InstalledCatalogs.h"
#include "Shell/AppIdentity.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

MainScene::Style::Style() {
    InstalledCatalogs::useWhenInstalled();
    AppIdentity::apply();
    QApplication::setStyle(new DesignStyle);
    QApplication::setApplicationDisplayName(QString::fromStdString(L("Pelx Clean")));
}

MainScene::MotionChoice::MotionChoice(DesktopSettings& desktop) { Motion::setAnimationsWanted(desktop); }

MainScene::MainScene()
    : model(LaunchOptions::fromProcess(), {.workspace = &workspace}),
      scheme(model.launch().appearance, desktop), window(model) {
    workspace.setWindow(&window);
}

} // namespace pelx
