#pragma once

// A screen context for the window tests whose Quick Look only records what it was asked to show.
#include <string>
#include <vector>

#include "Model/AppModel.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx::test {

struct QuickLookRecorder {
    /// The paths of each Quick Look request, in order.
    std::vector<std::vector<std::string>> shown;

    [[nodiscard]] ScreenContext context(AppModel& model) {
        ScreenContext made{.model = model, .files = {}};
        made.files.quickLook = [this](const std::vector<std::string>& paths) { shown.push_back(paths); };
        return made;
    }
};

} // namespace pelx::test
