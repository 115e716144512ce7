#pragma once

#include "DesignSystem/Components/FileMenu.h"

namespace pelx {

class AppModel;

/// What every section screen is built with: the one model, and the file actions of the rows
/// that show files (show in the file manager, Quick Look, copy the path). Owned by the main
/// window, which outlives its screens. Main thread.
struct ScreenContext {
    AppModel& model;
    FileActions files;
};

} // namespace pelx
