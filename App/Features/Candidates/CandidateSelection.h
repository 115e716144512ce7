#pragma once

#include <string>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"

namespace pelx {

class AppModel;

/// The cleanup-selection operations the candidate lists use, written over the model's basket
/// until the model offers them itself. Main thread.
namespace CandidateSelection {

/// True when the selection holds an item under exactly `path`.
[[nodiscard]] bool isSelected(const AppModel& model, const std::string& path);
/// Removes the item under `item.path` when there is one, else adds `item`.
void toggle(AppModel& model, const CleanupItem& item);
/// Puts each item under its path, replacing one already there; an empty list changes nothing.
void select(AppModel& model, const std::vector<CleanupItem>& items);
/// Removes the item of each path that is present.
void deselect(AppModel& model, const std::vector<std::string>& paths);

} // namespace CandidateSelection

} // namespace pelx
