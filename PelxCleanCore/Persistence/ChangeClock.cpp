#include "Persistence/ChangeClock.h"

#include <algorithm>

namespace pelx {

ChangeClock::ChangeClock(WallClock wall) : wall_(std::move(wall)) {}

void ChangeClock::observe(Date stamp) {
    const std::lock_guard guard(lock_);
    newest_ = newest_ ? std::max(*newest_, stamp) : stamp;
}

Date ChangeClock::stamp() {
    const Date now = wall_();
    const std::lock_guard guard(lock_);
    Date made = now;
    // One tick past the clock's end would wrap to its start, before everything.
    if (newest_ && now <= *newest_) made = *newest_ == Date::max() ? *newest_ : *newest_ + Date::duration(1);
    newest_ = made;
    return made;
}

} // namespace pelx
