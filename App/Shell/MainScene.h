#pragma once

#include "Model/AppModel.h"
#include "Platform/DialogWorkspace.h"
#include "Platform/PortalSettings.h"
#include "Shell/RootWindow.h"
#include "Shell/SchemeFollower.h"

namespace pelx {

/// What the program builds once the application object exists, in this order: the catalogs of an
/// installed program, the icon and desktop id, the design style and the display name, the folder
/// chooser, the desktop's settings and the motion choice, the one model from the process's launch
/// options, the colour scheme that follows them (and the stored setting), and the main window,
/// not yet shown. The program and the start-up benchmark build the same. Main thread.
struct MainScene {
    MainScene();
    /// The same with the model made from `launch` and `services` (tests); the folder chooser
    /// replaces `services.workspace`.
    MainScene(LaunchOptions launch, ModelServices services);

    /// Sets the application's catalogs, identity, style and display name before any widget exists.
    struct Style {
        Style();
    } style;
    DialogWorkspace workspace;
    PortalSettings desktop;
    /// Decides, before any view asks, whether views animate (the desktop's Reduce Motion).
    struct MotionChoice {
        explicit MotionChoice(DesktopSettings& desktop);
    } motion{desktop};
    AppModel model;
    SchemeFollower scheme;
    RootWindow window;
};

} // namespace pelx
