#pragma once

#include <algorithm>
#include <functional>

namespace pelx {

/// An axis-aligned rectangle in points: origin at the minimum corner, width and height.
/// A plain value; a side of 0 is an empty rectangle.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] constexpr double minX() const { return x; }
    [[nodiscard]] constexpr double minY() const { return y; }
    [[nodiscard]] constexpr double maxX() const { return x + width; }
    [[nodiscard]] constexpr double maxY() const { return y + height; }

    /// True when the two rectangles share an area larger than zero: rectangles that only touch
    /// along an edge or at a corner do not intersect, and an empty rectangle intersects nothing.
    [[nodiscard]] constexpr bool intersects(const Rect& other) const {
        return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
               std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
    }

    /// The rectangle moved in by `d` on all four sides; a zero rectangle at the centre when
    /// that would leave a negative side.
    [[nodiscard]] constexpr Rect insetBy(double d) const {
        if (width - 2 * d < 0 || height - 2 * d < 0) return {x + width / 2, y + height / 2, 0, 0};
        return {x + d, y + d, width - 2 * d, height - 2 * d};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace pelx

template <>
struct std::hash<pelx::Rect> {
    size_t operator()(const pelx::Rect& r) const noexcept {
        size_t h = 0;
        for (double v : {r.x, r.y, r.width, r.height}) h = h * 1'000'003 ^ std::hash<double>{}(v);
        return h;
    }
};
