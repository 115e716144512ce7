/*
 * Builds the application's parts in the order `MainScene` declares its members, whatever order the
 * initialiser list has. Later members use earlier ones, so moving a declaration can hand out an
 * object not yet built.
 */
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

namespace {

// Overwrites any workspace the caller supplied.
ModelServices choosingIn(ModelServices services, Workspace& workspace) {
    services.workspace = &workspace;
    return services;
}

} // namespace

MainScene::MainScene() : MainScene(LaunchOptions::fromProcess(), {}) {}

MainScene::MainScene(LaunchOptions launch, ModelServices services)
    : model(std::move(launch), choosingIn(std::move(services), workspace)),
      scheme(model.launch().appearance, desktop), window(model) {
    // The window is built last, so the workspace learns of it only here.
    workspace.setWindow(&window);
}

} // namespace pelx
