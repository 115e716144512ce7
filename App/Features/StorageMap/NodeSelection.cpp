/*
 * Adds a scanned node to the model's basket or takes it out, and tells whether it is there. The
 * basket is keyed by path, not by node index, so both operations look the path up in the current
 * scan's tree. Without a scan nothing is selected and toggle does nothing.
 */
#include "Features/StorageMap/NodeSelection.h"

#include "Model/AppModel.h"
#include "StorageAccounting/Localizer.h"

namespace pelx::NodeSelection {

namespace {

// Stand-in for the model's item(forNode:) until the selection operations land.
std::optional<CleanupItem> itemFor(const AppModel& model, int32_t node) {
    if (!model.scan()) return std::nullopt;
    const ScanTree& tree = *model.scan()->tree;
    const ScanNode n = tree[node];
    CleanupItem item;
    item.path = tree.path(node);
    item.category = CleanupCategory::largeFile;
    item.risk = Risk::review;
    item.reason = L("Selected by you in the storage analysis.");
    item.consequence = L("The item goes to the Trash. Pelx Clean cannot know whether you still need it.");
    item.measurement.logical = n.logicalSize;
    item.measurement.allocated = n.allocatedSize;
    item.measurement.privateSize = n.privateSize;
    // A directory brings its own file count; any other node counts as one file.
    item.measurement.files = n.flags.contains(NodeFlags::directory) ? n.fileCount : 1;
    item.measurement.isDirectory = n.flags.contains(NodeFlags::directory);
    item.regeneration = L("Not regenerated");
    return item;
}

} // namespace

bool isSelected(const AppModel& model, int32_t node) {
    if (!model.scan()) return false;
    return model.basket().contains(model.scan()->tree->path(node));
}

void toggle(AppModel& model, int32_t node) {
    const std::optional<CleanupItem> item = itemFor(model, node);
    if (!item) return;
    Basket basket = model.basket();
    // erase returns how many entries it removed, so 0 means the path was absent and gets added.
    // The change is made on a copy and handed back through setBasket.
    if (!basket.erase(item->path)) basket.emplace(item->path, *item);
    model.setBasket(std::move(basket));
}

} // namespace pelx::NodeSelection
