#pragma once

#include <QEasingCurve>

namespace pelx {

/// A critically-or-less damped spring moving from 0 to 1, given as the toolkit-neutral pair
/// response (the period of the undamped oscillation, seconds) and damping fraction (0 < d ≤ 1).
/// Pure; any thread.
struct Spring {
    double response;
    double damping;

    /// The position after `seconds` (0 at the start, overshooting 1 slightly below damping 1).
    [[nodiscard]] double value(double seconds) const;
    /// How long until the position stays within 0.001 of 1: the length of the animation.
    [[nodiscard]] double settlingTime() const;
};

/// The spring of focus changes that move through the scan tree: response 0.25 s, damping 0.85.
inline constexpr Spring focusSpring{0.25, 0.85};

/// `focusSpring` as an easing curve over `settlingTime()`, for QPropertyAnimation.
[[nodiscard]] QEasingCurve focusSpringCurve();
/// The duration of `focusSpring`'s animation, in milliseconds.
[[nodiscard]] int focusSpringMilliseconds();

} // namespace pelx
