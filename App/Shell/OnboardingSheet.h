#pragma once

#include "ScreenParts/ModelSheet.h"

namespace pelx {

class AppModel;

/// The first-run sheet: the application's icon and name, four points on how it measures,
/// removes, keeps data local and what it may read, "Open Full Disk Access Settings" while the
/// model says the access is missing, and "Get Started" (Return, "onboarding.start"), which
/// runs `started`. Any other close by the user runs `dismissed`. Writes nothing itself.
/// Main thread.
class OnboardingSheet : public ModelSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> started;
        std::function<void()> dismissed;
        std::function<void()> openSettings;
    };

    OnboardingSheet(AppModel& model, QWidget* window, Callbacks callbacks);
};

} // namespace pelx
