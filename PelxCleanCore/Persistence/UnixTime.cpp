#include "Persistence/UnixTime.h"

#include <cmath>

namespace pelx::UnixTime {

double seconds(Date date) {
    // Whole seconds and the fraction apart: scaling the tick count as one number would lose the
    // fraction's exactness (a quarter second would read back as 0.2499998).
    const auto whole = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch());
    return static_cast<double>(whole.count()) +
           std::chrono::duration<double>(date.time_since_epoch() - whole).count();
}

std::optional<Date> date(double seconds) {
    using Ticks = Date::duration;
    // A little inside the clock's range, so that rounding cannot step over its end.
    static const double limit = std::chrono::duration<double>(Ticks::max()).count() * 0.999;
    if (!std::isfinite(seconds) || std::abs(seconds) >= limit) return std::nullopt;
    // The fraction apart again, so that 0.25 s stays exactly a quarter second.
    const double whole = std::floor(seconds);
    return Date(std::chrono::seconds(static_cast<int64_t>(whole)) +
                std::chrono::round<Ticks>(std::chrono::duration<double>(seconds - whole)));
}

int64_t ticks(Date date) { return date.time_since_epoch().count(); }

Date fromTicks(int64_t ticks) { return Date(Date::duration(ticks)); }

} // namespace pelx::UnixTime
