#pragma once

#include <cstdint>
#include <optional>

#include "Base/Date.h"

/// Dates as the history database keeps them: seconds since 1970-01-01 00:00:00 UTC, with
/// fraction. Pure; callable from any thread.
namespace pelx::UnixTime {

[[nodiscard]] double seconds(Date date);
/// The date `seconds` after 1970, to the clock's precision; nothing when the value is not a
/// number or lies beyond what a `Date` holds (a hand-edited row must not overflow).
[[nodiscard]] std::optional<Date> date(double seconds);

/// The clock's own ticks since 1970, exact: how change times are kept, so that a change made a
/// tick after another reads back later.
[[nodiscard]] int64_t ticks(Date date);
[[nodiscard]] Date fromTicks(int64_t ticks);

} // namespace pelx::UnixTime
