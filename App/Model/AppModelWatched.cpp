// Watched folders: adding, removing and measuring them.
#include "Model/AppModel.h"

#include <algorithm>

#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/Volumes.h"

namespace pelx {

void AppModel::watch(const std::string& path) {
    if (store_ && !writeHistory({HistoryWrite::Watch{path, true}})) return;
    // Listed at once as the store keeps them: each path once, in byte order; none without a store.
    TextList watched = watched_;
    if (const auto at = std::ranges::lower_bound(watched, path);
        store_ && (at == watched.end() || *at != path))
        watched.insert(at, path);
    setWatched(store_ ? std::move(watched) : TextList{});
    measureFolder(path);
}

void AppModel::unwatch(const std::string& path) {
    if (!store_ || !writeHistory({HistoryWrite::Watch{path, false}})) return;
    TextList watched = watched_;
    std::erase(watched, path);
    setWatched(std::move(watched));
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
