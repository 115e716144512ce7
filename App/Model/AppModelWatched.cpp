// Watched folders: adding, removing and measuring them.
#include "Model/AppModel.h"

#include <algorithm>

#include "StorageAccounting/Measure.h"

namespace pelx {

void AppModel::watch(const std::string& path) {
    if (store_ && !writeHistory([path](HistoryStore& store) { return store.watch(path); })) return;
    // Listed at once as the store keeps them: each path once, in byte order; none without a store.
    TextList watched = watched_;
    if (const auto at = std::ranges::lower_bound(watched, path);
        store_ && (at == watched.end() || *at != path))
        watched.insert(at, path);
    setWatched(store_ ? std::move(watched) : TextList{});
    measureFolder(path);
}

void AppModel::unwatch(const std::string& path) {
    if (!store_ || !writeHistory([path](HistoryStore& store) { return store.unwatch(path); })) return;
    TextList watched = watched_;
    std::erase(watched, path);
    setWatched(std::move(watched));
}

void AppModel::measureWatched() {
    for (const std::string& path : TextList(watched_)) measureFolder(path);
}

void AppModel::measureFolder(const std::string& path) {
    background([path] { return Measure::item(path); },
               [this, path](const std::optional<Measurement>& measurement) {
                   if (measurement) recordFolder(path, *measurement);
               });
}

} // namespace pelx
