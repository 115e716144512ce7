/*
 * Implements a copy's checkbox on top of a model operation that works on whole groups, by
 * recording the selection first and undoing the unwanted part afterwards.
 */
#include "Features/Duplicates/DuplicateSelection.h"

#include <set>
#include <string>

#include "Model/AppModel.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::DuplicateSelection {

void toggle(AppModel& model, const DuplicateGroup& group, size_t file) {
    const std::string& path = group.files[file].path;
    if (model.isSelected(path)) {
        model.removeFromBasket(path);
        return;
    }
    const DuplicateFile* keeper = nullptr;
    std::set<std::string> selectedBefore;
    for (const DuplicateFile& other : group.files) {
        if (model.isSelected(other.path))
            selectedBefore.insert(other.path);
        else if (keeper == nullptr && other.path != path)
            keeper = &other;
    }
    if (keeper == nullptr) {
        model.setErrorMessage(L("At least one copy of each group stays. Deselect another copy first."));
        return;
    }
    // Take copies A, B, C and D with B selected and C clicked: A becomes the keeper, then A and D
    // are listed for deselection, while B and C are left alone.
    model.keepOnly(*keeper, group);
    std::vector<std::string> unselect;
    for (const DuplicateFile& other : group.files)
        if (other.path != path && !selectedBefore.contains(other.path)) unselect.push_back(other.path);
    model.deselect(unselect);
}

} // namespace pelx::DuplicateSelection
