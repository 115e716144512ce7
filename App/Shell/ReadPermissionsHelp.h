#pragma once

#include "ScreenParts/ModelSheet.h"

namespace pelx {

/// The in-app page behind the read-permission link (the link the onboarding, the overview, the
/// Trash screen and the settings open): Linux grants no separate "read everything" permission,
/// so it says what decides what the application can read and how a confined installation is
/// given more. "Done" (Return) closes it. Main thread.
class ReadPermissionsHelp : public ModelSheet {
    Q_OBJECT
public:
    explicit ReadPermissionsHelp(QWidget* window);
};

} // namespace pelx
