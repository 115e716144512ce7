/*
 * Turns node numbers into the paths and cleanup items that the model's selection calls take.
 */
#include "ScreenParts/Rows/NodeSelection.h"

#include "Model/AppModel.h"

namespace pelx::NodeSelection {

bool isSelected(const AppModel& model, int32_t node) {
    return model.scan() && model.isSelected(model.scan()->tree->path(node));
}

void toggle(AppModel& model, int32_t node) {
    // A node without an item stays untouched.
    if (const std::optional<CleanupItem> item = model.item(node)) model.toggle(*item);
}

} // namespace pelx::NodeSelection
