#pragma once

#include <QColor>

#include <span>

namespace pelx {

/// Legibility arithmetic of the accessibility guidelines for opaque sRGB colours: text wants a
/// ratio of at least 4.5 against its background, a control's boundary at least 3. Pure; any thread.
namespace Contrast {

inline constexpr double text = 4.5;
inline constexpr double boundary = 3.0;

/// Relative luminance, 0 for black to 1 for white.
[[nodiscard]] double luminance(const QColor& color);
/// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
[[nodiscard]] double ratio(const QColor& first, const QColor& second);
/// `from` mixed toward `toward` by the least multiple of 5% that reaches `minimum` against every
/// colour of `against`; `toward` itself when no lesser mix does.
[[nodiscard]] QColor reaching(const QColor& from, const QColor& toward, std::span<const QColor> against,
                              double minimum);
/// `share` (0…1) of `over` mixed into `base`, channel by channel; opaque.
[[nodiscard]] QColor mix(const QColor& base, const QColor& over, double share);

} // namespace Contrast

} // namespace pelx
