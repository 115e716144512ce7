#pragma once

#include <cstddef>

namespace pelx {

class AppModel;
struct DuplicateGroup;

/// The rule of a copy's checkbox in the duplicates list, over the model's selection
/// operations. Main thread.
namespace DuplicateSelection {

/// Toggles copy `file` of `group`. A selected copy leaves the selection (never refused). An
/// unselected copy is refused with the model's error message when every other copy is
/// selected; otherwise it is selected against a keeper, the first unselected other copy, and
/// the other copies keep their selection state (those already selected are now compared with
/// that keeper). So one copy of every group always stays.
void toggle(AppModel& model, const DuplicateGroup& group, size_t file);

} // namespace DuplicateSelection

} // namespace pelx
