/*
 * Turns a subtree into a flat list of rectangles by recursion. For a folder it opens, `place`
 * weighs the children, pools those too small to show, lets `squarify` divide the content
 * rectangle, and recurses into the resulting parts. Areas are scaled so that together they equal
 * the content rectangle, which is what makes the parts fill it. A folder's frame is appended
 * before the cells it encloses.
 */
#include "StorageAccounting/Treemap.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

namespace pelx::Treemap {
namespace {

constexpr size_t initialCapacity = 2048;
/// A folder taller than this many headers gets a title strip.
constexpr double stripThreshold = 2.2;
/// A content rectangle must be wider and taller than this to hold children.
constexpr double minimumContentSide = 2;

struct Child {
    int32_t node;
    int64_t size;
};

bool isVisible(const TreemapOptions& options, const Rect& r) {
    return !options.visible || options.visible->intersects(r);
}

// A rectangle outside `visible` ends the branch before its children are read; they would lie
// inside it and be invisible too.
void place(const ScanTree& tree, int32_t n, const Rect& r, int depth, const TreemapOptions& options,
           std::vector<TreemapCell>& cells) {
    if (!isVisible(options, r)) return;
    const ScanNode& node = tree.nodes()[static_cast<size_t>(n)];
    const bool opened =
        node.childCount > 0 && node.flags.contains(NodeFlags::directory) &&
        (!node.flags.contains(NodeFlags::package) || depth == 0 || options.showPackageContents) &&
        depth < options.maximumDepth && r.width >= options.minimumOpenSide &&
        r.height >= options.minimumOpenSide;
    if (!opened) {
        cells.push_back({n, r, depth, true, 0, 0});
        return;
    }
    if (depth > 0) cells.push_back({n, r, depth, false, 0, 0});

    Rect content = r.insetBy(options.padding);
    // With the default header of 15 the limit is 33 points. A folder 34 high keeps 34 - 3 - 15 =
    // 16 for its children, while one 30 high has no strip and keeps 27.
    if (depth > 0 && r.height > stripThreshold * options.header) {
        content.y += options.header;
        content.height -= options.header;
    }
    if (content.width <= minimumContentSide || content.height <= minimumContentSide) return;

    std::vector<Child> children;
    children.reserve(static_cast<size_t>(node.childCount));
    // Summed as a double: sparse files can be near 2^63 bytes each, beyond what int64_t holds.
    double total = 0;
    for (int32_t c : tree.children(n)) {
        const ScanNode& child = tree.nodes()[static_cast<size_t>(c)];
        if (child.flags.intersects(NodeFlags{NodeFlags::removed, NodeFlags::hardLinkDuplicate})) continue;
        const int64_t size =
            options.sizeKind == SizeKind::allocated ? child.allocatedSize : child.logicalSize;
        // Dropping empty children also means that a zero `total` can only come from having none
        // left, and the return below then avoids dividing by it.
        if (size <= 0) continue;
        children.push_back({c, size});
        total += static_cast<double>(size);
    }
    if (total == 0) return;
    // Children too small to get `minimumArea` are pooled; only the others need an order. A
    // folder can hold a million files, of which a few hundred at most are shown.
    const double scale = content.height * content.width / total;
    // In a content area of 5000 with a total of 1000 bytes, the scale is 5: a child of 2 bytes
    // would get 10, below the default 14, and is pooled; one of 3 bytes gets 15 and is kept.
    const auto tooSmall = [&](const Child& c) {
        return static_cast<double>(c.size) * scale < options.minimumArea;
    };
    // The partition and the sort below are both stable, so children of equal size keep their tree
    // order.
    const auto pooled = std::stable_partition(children.begin(), children.end(), std::not_fn(tooSmall));
    const auto kept = static_cast<size_t>(pooled - children.begin());
    const int pooledCount = static_cast<int>(children.end() - pooled);
    int64_t pooledSize = 0;
    // The sum stops at the maximum instead of wrapping. Sizes here are positive, so a later
    // addition overflows again and the sum stays there.
    for (auto c = pooled; c != children.end(); ++c)
        if (__builtin_add_overflow(pooledSize, c->size, &pooledSize)) pooledSize = INT64_MAX;
    std::stable_sort(children.begin(), pooled,
                     [](const Child& a, const Child& b) { return a.size > b.size; });

    std::vector<double> areas;
    areas.reserve(kept + 1);
    for (size_t i = 0; i < kept; ++i) areas.push_back(static_cast<double>(children[i].size) * scale);
    // The pool goes last whatever its size, so `rects.back()` is its rectangle and the first
    // `kept` ones match `children`.
    if (pooledCount > 0) areas.push_back(static_cast<double>(pooledSize) * scale);
    const std::vector<Rect> rects = squarify(areas, content);

    for (size_t i = 0; i < kept; ++i) place(tree, children[i].node, rects[i], depth + 1, options, cells);
    if (pooledCount > 0) {
        const Rect& pool = rects.back();
        if (pool.width >= 1 && pool.height >= 1 && isVisible(options, pool))
            cells.push_back({n, pool, depth + 1, true, pooledCount, pooledSize});
    }
}

} // namespace

std::vector<TreemapCell> layout(const ScanTree& tree, int32_t root, const Rect& bounds,
                                const TreemapOptions& options) {
    std::vector<TreemapCell> cells;
    cells.reserve(initialCapacity);
    place(tree, root, bounds, 0, options, cells);
    return cells;
}

// Grows a row while its worst side ratio does not rise, then fixes it along the shorter side and
// goes on in the space left. Areas 12, 6 and 6 in a 6 by 4 rectangle: adding the first 6 would
// raise the ratio from 1.33 to 3.38, so 12 stands alone as 3 by 4, and the others become 3 by 2
// each.
std::vector<Rect> squarify(std::span<const double> areas, const Rect& bounds) {
    const size_t m = areas.size();
    std::vector<Rect> rects(m);
    Rect free = bounds;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < m;) {
        const double w = std::min(free.width, free.height);
        if (!(w > 0)) break;
        const double w2 = w * w;
        double sum = areas[i];
        double worst = areas[i] > 0 ? std::max(areas[i] / w2, w2 / areas[i]) : infinity;
        double lo = areas[i];
        size_t j = i + 1;
        for (; j < m; ++j) {
            const double candidateSum = sum + areas[j];
            const double candidateLo = std::min(lo, areas[j]);
            // Comparing with the row's first area is enough for sorted input, and also covers a
            // larger pool at the very end.
            const double hi = std::max(areas[i], areas[j]);
            if (candidateSum > 0 && candidateLo > 0) {
                const double ratio = std::max(hi * w2 / (candidateSum * candidateSum),
                                              candidateSum * candidateSum / (candidateLo * w2));
                if (ratio > worst) break;
                worst = ratio;
            } else if (worst != infinity) {
                // A zero area ends a row that has a finite ratio. A row begun by a zero area takes
                // in whatever follows.
                break;
            }
            sum = candidateSum;
            lo = candidateLo;
        }

        const double thickness = sum / w;
        const bool column = free.width >= free.height;
        double offset = 0;
        for (size_t k = i; k < j; ++k) {
            // A row of zero areas has no thickness, and dividing by it would give NaN.
            const double length = thickness > 0 ? areas[k] / thickness : 0;
            rects[k] = column ? Rect{free.x, free.y + offset, thickness, length}
                              : Rect{free.x + offset, free.y, length, thickness};
            offset += length;
        }
        if (column) {
            free.x += thickness;
            // Rounding can make the thickness slightly larger than the space left; a negative side
            // is held at 0, which ends the loop.
            free.width = std::max(free.width - thickness, 0.0);
        } else {
            free.y += thickness;
            free.height = std::max(free.height - thickness, 0.0);
        }
        i = j;
    }
    return rects;
}

} // namespace pelx::Treemap
