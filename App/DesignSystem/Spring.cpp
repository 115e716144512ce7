/*
 * Evaluates a damped spring in closed form and wraps the focus spring as an easing curve with a
 * matching duration.
 */
#include "DesignSystem/Spring.h"

#include <cmath>
#include <numbers>

namespace pelx {

namespace {

constexpr double tolerance = 0.001;

} // namespace

double Spring::value(double seconds) const {
    if (seconds <= 0) return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double decay = std::exp(-damping * omega * seconds);
    // At damping 1 the damped frequency below would be 0 and is divided by, so this case needs its
    // own formula.
    if (damping >= 1) return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - damping * damping);
    return 1 - decay * (std::cos(damped * seconds) + damping * omega / damped * std::sin(damped * seconds));
}

double Spring::settlingTime() const {
    // The distance from 1 is bounded by the envelope e^(−dωt)/√(1−d²) (by e^(−ωt)(1+ωt) at d = 1).
    const double omega = 2 * std::numbers::pi / response;
    const double bound = damping >= 1 ? 1.0 : 1 / std::sqrt(1 - damping * damping);
    // For focusSpring, ln(1.898 / 0.001) ≈ 7.549 over 0.85 × 25.13 gives about 0.353 s.
    double time = std::log(bound / tolerance) / (damping * omega);
    while (std::abs(1 - value(time)) > tolerance) time += 0.001; // only the critical case needs it
    return time;
}

namespace {

// Stretches progress 0 to 1 over the settling time, so the animation should last
// focusSpringMilliseconds().
qreal focusProgress(qreal progress) { return focusSpring.value(progress * focusSpring.settlingTime()); }

} // namespace

QEasingCurve focusSpringCurve() {
    QEasingCurve curve;
    curve.setCustomType(&focusProgress);
    return curve;
}

int focusSpringMilliseconds() { return int(std::lround(focusSpring.settlingTime() * 1000)); }

} // namespace pelx
