#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "Base/Date.h"

namespace pelx {

/// A session's clock for change stamps: the system clock, but never earlier than just after the
/// newest stamp the session knows of (its own, the history's, the erase mark), so that a change
/// made later in real order stamps later even when the system clock went back (a clock that ran
/// ahead in an earlier session, then was corrected). Stamps only order changes; every date shown
/// to the user stays the system clock's.
///
/// What it cannot order: two sessions at once whose clocks differ, each stamping before it sees
/// the other's stamps in the history; of their changes of one thing, the one stamped later by its
/// own clock wins.
///
/// Threading: every member is callable from any thread.
class ChangeClock {
public:
    using WallClock = std::function<Date()>;

    /// Over `wall`, the system clock but in tests.
    explicit ChangeClock(WallClock wall = [] { return std::chrono::system_clock::now(); });

    /// Knows of `stamp`: every stamp after this is later (or `Date::max()`, which a stamp never
    /// passes).
    void observe(Date stamp);
    void observe(std::optional<Date> stamp) {
        if (stamp) observe(*stamp);
    }
    /// A stamp for a change made now: the wall clock, or one tick after the newest known stamp
    /// when the wall clock reads no later; `Date::max()` there stays `Date::max()`.
    [[nodiscard]] Date stamp();
    /// What the wall clock reads now, for the dates shown with a change.
    [[nodiscard]] Date wallNow() const { return wall_(); }

private:
    const WallClock wall_;
    std::mutex lock_;
    std::optional<Date> newest_;
};

} // namespace pelx
