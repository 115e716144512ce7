// Watched folders: adding, removing and measuring them.
#include "Model/AppModel.h"

#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/Volumes.h"

namespace pelx {

void AppModel::watch(const std::string& path) {
    if (store_) store_->watch(path);
    setWatched(store_ ? store_->watched() : TextList{});
    measureFolder(path);
}

void AppModel::unwatch(const std::string& path) {
    if (!store_) return;
    store_->unwatch(path);
    setWatched(store_->watched());
}

void AppModel::measureWatched() {
    for (const std::string& path : TextList(watched_)) measureFolder(path);
}

namespace {

/// What a watched folder's measurement hands back.
struct FolderMeasure {
    bool answered = true;
    std::optional<Measurement> measurement;
};

} // namespace

void AppModel::measureFolder(const std::string& path) {
    // A second press while one runs would only add a walk of the same folder.
    if (!measuring_.insert(path).second) return;
    backgroundOn(
        measurePool_,
        [path, sources = services_.volumeSources, stop = ending_.get_token()] {
            // On a mount that does not answer, the first lstat would hold the thread for ever.
            if (!Volumes::answersAt(path, sources)) return FolderMeasure{false, std::nullopt};
            return FolderMeasure{true, Measure::stoppableItem(path, stop)};
        },
        [this, path](const FolderMeasure& measured) {
            measuring_.erase(path);
            if (!measured.answered)
                return setErrorMessage(
                    L("%@ was not measured: its volume does not answer.", abbreviatingHome(path)));
            if (measured.measurement) recordFolder(path, *measured.measurement);
        });
}

} // namespace pelx
