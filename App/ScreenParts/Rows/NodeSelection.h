#pragma once

#include <cstdint>

namespace pelx {

class AppModel;

/// The cleanup selection seen from the scan tree: whether a node's path is selected, and the
/// tick or untick of a node, as the map, its list and the large-files list offer them. Both go
/// through the model's selection operations; without a scan neither does anything. Main thread.
namespace NodeSelection {

[[nodiscard]] bool isSelected(const AppModel& model, int32_t node);
/// Asks the model for the node's cleanup item and toggles it.
void toggle(AppModel& model, int32_t node);

} // namespace NodeSelection

} // namespace pelx
