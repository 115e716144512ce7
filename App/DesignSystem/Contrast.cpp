#include "DesignSystem/Contrast.h"

#include <algorithm>
#include <cmath>

namespace pelx::Contrast {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

constexpr int mixSteps = 20; // 5% each

} // namespace

double luminance(const QColor& color) {
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double ratio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor reaching(const QColor& from, const QColor& toward, std::span<const QColor> against, double minimum) {
    for (int step = 0; step < mixSteps; ++step) {
        const QColor candidate = mix(from, toward, double(step) / mixSteps);
        if (std::all_of(against.begin(), against.end(),
                        [&](const QColor& other) { return ratio(candidate, other) >= minimum; }))
            return candidate;
    }
    return toward;
}

QColor mix(const QColor& base, const QColor& over, double share) {
    const auto channel = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(channel(base.redF(), over.redF())),
                            float(channel(base.greenF(), over.greenF())),
                            float(channel(base.blueF(), over.blueF())));
}

} // namespace pelx::Contrast
