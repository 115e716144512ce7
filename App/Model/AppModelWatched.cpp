// Watched folders: adding, removing and measuring them.
#include "Model/AppModel.h"

#include "StorageAccounting/Measure.h"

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

void AppModel::measureFolder(const std::string& path) {
    background([path] { return Measure::item(path); },
               [this, path](const std::optional<Measurement>& measurement) {
                   if (measurement) recordFolder(path, *measurement);
               });
}

} // namespace pelx
