/*
 * Looks up last-opened dates in the background and caches them by path. A path sits in at most one
 * of `running_`, `missed_` and `dates_`: `request` puts it in the first, and the lookup's result
 * moves it to one of the other two.
 */
#include "Features/LargeFiles/LastOpenedDates.h"

#include <QPointer>

#include "Applications/AppInventory.h"
#include "Model/AppModel.h"

namespace pelx {

LastOpenedDates::LastOpenedDates(AppModel& model, QObject* parent) : QObject(parent), model_(model) {}

std::optional<Date> LastOpenedDates::request(const std::string& path) {
    if (const auto known = dates_.find(path); known != dates_.end()) return known->second;
    if (running_.contains(path) || missed_.contains(path)) return std::nullopt;
    running_.insert(path);
    model_.background([path] { return AppInventory::lastUsed(path); },
                      [self = QPointer(this), path](std::optional<Date> date) {
                          // The owner may be gone before the lookup ends; the guarded pointer is
                          // then null and the result is dropped.
                          if (self == nullptr) return;
                          self->running_.erase(path);
                          if (!date) {
                              self->missed_.insert(path);
                              return;
                          }
                          self->dates_[path] = *date;
                          emit self->found(path);
                      });
    return std::nullopt;
}

void LastOpenedDates::forgetMisses() { missed_.clear(); }

} // namespace pelx
