// The cleanup selection: the items the user ticked across the screens, one per path.
#include "Model/AppModel.h"

#include <chrono>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "Applications/AppInventory.h"

#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

Date fromUnixSeconds(int64_t seconds) { return Date(std::chrono::seconds(seconds)); }

} // namespace

bool AppModel::isSelected(const std::string& path) const { return basket_.contains(path); }

// A path stored again keeps a single entry, holding the newest reason, category and sizes. The
// signal goes out at every call, a replacement included.
void AppModel::storeInBasket(CleanupItem item) {
    // The key is a string of its own, since the same call moves the item that holds the path.
    std::string path = item.path;
    basket_.insert_or_assign(std::move(path), std::move(item));
    emit basketChanged();
}

// Only the path decides: an item with another category or reason still deselects the one stored
// under its path.
void AppModel::toggle(const CleanupItem& item) {
    if (basket_.contains(item.path))
        removeFromBasket(item.path);
    else
        storeInBasket(item);
}

void AppModel::select(const std::vector<CleanupItem>& items) {
    for (const CleanupItem& item : items) storeInBasket(item);
}

// An app that already has a measurement is selected before this returns; otherwise the basket
// changes later, when the second callback runs. The task holds its own copies of the app and files
// because the caller's may be gone by then.
void AppModel::selectUninstall(const InstalledApp& app, std::vector<AssociatedFile> files) {
    if (app.measurement) return select(AppInventory::uninstallItems(app, files));
    // Measuring a large bundle walks all of it.
    background([app, files = std::move(files)] { return AppInventory::uninstallItems(app, files); },
               [this](const std::vector<CleanupItem>& items) { select(items); });
}

void AppModel::deselect(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (basket_.contains(path)) removeFromBasket(path);
}

// Fills the item from what the scan recorded; without a scan there is none. The node must belong
// to the current tree, as it is not checked here.
std::optional<CleanupItem> AppModel::item(int32_t node) const {
    if (!scan_) return std::nullopt;
    const ScanTree& tree = *scan_->tree;
    const ScanNode entry = tree[node];
    CleanupItem item;
    item.path = tree.path(node);
    item.category = CleanupCategory::largeFile;
    item.risk = Risk::review;
    item.reason = L("Selected by you in the storage analysis.");
    item.consequence = L("The item goes to the Trash. Pelx Clean cannot know whether you still need it.");
    item.regeneration = L("Not regenerated");
    item.measurement.logical = entry.logicalSize;
    item.measurement.allocated = entry.allocatedSize;
    // -1 stands for not measured, which keeps it apart from a measured size of 0.
    item.measurement.privateSize = scan_->sharingMeasured ? entry.privateSize : -1;
    item.measurement.files = entry.fileCount;
    item.measurement.modified = fromUnixSeconds(entry.modified);
    item.measurement.isDirectory = entry.flags.contains(NodeFlags::directory);
    item.measurement.fileID = entry.fileID;
    // The tree writes a device as (major << 20) | minor.
    const auto device = static_cast<uint32_t>(tree.device(node));
    // Major 8, minor 1 is stored as 8388609: the shift gives 8, the mask 1, and makedev joins them
    // into the system's own form.
    item.measurement.device = makedev(device >> 20, device & 0xFFFFF);
    // An entry with none of these flags counts as a regular file; a special one gets 0, since its
    // exact type is not told apart here.
    item.measurement.fileType = entry.flags.contains(NodeFlags::directory) ? S_IFDIR
                                : entry.flags.contains(NodeFlags::symlink) ? S_IFLNK
                                : entry.flags.contains(NodeFlags::special) ? 0
                                                                           : S_IFREG;
    return item;
}

// Sets the group's selection afresh, whatever it was. With A, B and C, where B is kept and C has
// hard links, A is stored while B and C leave the basket.
void AppModel::keepOnly(const DuplicateFile& kept, const DuplicateGroup& group) {
    for (const DuplicateFile& file : group.files) {
        // A copy with other names frees nothing when one name goes, so it is never proposed.
        if (file.path == kept.path || !file.hardLinkPaths.empty()) {
            removeFromBasket(file.path);
            continue;
        }
        CleanupItem item;
        item.path = file.path;
        item.category = CleanupCategory::duplicate;
        item.risk = Risk::review;
        item.reason = L("Identical content (SHA-256 %@…) to the copy you keep.", group.digest.substr(0, 10));
        item.consequence = L("This copy goes to the Trash; “%@” stays.", abbreviatingHome(kept.path));
        if (file.mayShareBlocks)
            item.consequence +=
                " " +
                L("It may share its storage with other files, so less space than its size may be freed.");
        item.measurement.logical = group.logicalSize;
        item.measurement.allocated = file.allocatedSize;
        item.measurement.privateSize = file.privateSize;
        item.measurement.files = 1;
        item.measurement.modified = file.modified;
        item.measurement.fileID = file.fileID;
        item.measurement.fileType = S_IFREG;
        // A later call with another kept file replaces the item, so this path follows the newest
        // choice.
        item.verifyAgainst = kept.path;
        storeInBasket(std::move(item));
    }
}

// The basket has one entry per path, so this also drops files of the group that were selected on
// another screen.
void AppModel::clearGroup(const DuplicateGroup& group) {
    for (const DuplicateFile& file : group.files) removeFromBasket(file.path);
}

// Deselecting needs no check; selecting needs another image of the group that is still outside the
// basket.
void AppModel::toggleSimilar(const SimilarImage& image, const SimilarGroup& group) {
    if (basket_.contains(image.path)) return removeFromBasket(image.path);
    int64_t others = 0;
    bool anotherStays = false;
    for (const SimilarImage& other : group.images) {
        if (other.path == image.path) continue;
        ++others;
        anotherStays = anotherStays || !basket_.contains(other.path);
    }
    // With a and b of three images selected, toggling c finds two others, both in the basket, and
    // is refused. A group without another image is refused too.
    if (!anotherStays) {
        setErrorMessage(L("At least one image of each group stays. Deselect another image first."));
        return;
    }
    CleanupItem item;
    item.path = image.path;
    item.category = CleanupCategory::similarImage;
    item.risk = Risk::review;
    item.reason = L("Looks similar to %d other images (confidence %d%%). Similar is not identical.", others,
                    static_cast<int64_t>(group.confidence * 100));
    item.consequence = L("This image goes to the Trash. The others stay.");
    item.measurement.logical = image.logicalSize;
    item.measurement.allocated = image.allocatedSize;
    item.measurement.privateSize = Measure::privateSize(image.path).value_or(-1);
    item.measurement.files = 1;
    item.measurement.modified = image.modified;
    // Which file it is, read here on the main thread: its folder is not resolved, which may wait.
    const std::optional<Measurement> measured = Measure::itemWith(image.path, nullptr);
    // A failed measurement does not stop the selection: the item is stored with these fields at
    // their defaults.
    if (measured) {
        item.measurement.fileID = measured->fileID;
        item.measurement.device = measured->device;
        item.measurement.fileType = measured->fileType;
        item.measurement.born = measured->born;
    }
    storeInBasket(std::move(item));
}

} // namespace pelx
