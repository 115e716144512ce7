#pragma once

#include <cstdint>
#include <functional>

#include "StorageAccounting/Rect.h"

namespace pelx {

/// One rectangle of a treemap.
struct TreemapCell {
    /// The scan-tree node; for an aggregate cell, the folder whose small children it stands for.
    int32_t node = 0;
    /// In the coordinates of the rectangle given to the layout.
    Rect rect;
    /// 0 for the node the layout starts from, one more for each level below it.
    int depth = 0;
    /// True for a node that is not opened and for an aggregate cell; false for the frame of an
    /// opened folder.
    bool isLeaf = true;
    /// Children pooled into an aggregate cell; 0 for every other cell.
    int aggregateCount = 0;
    /// Sum of the pooled children's sizes; 0 for every other cell.
    int64_t aggregateSize = 0;

    friend bool operator==(const TreemapCell&, const TreemapCell&) = default;
};

} // namespace pelx

template <>
struct std::hash<pelx::TreemapCell> {
    size_t operator()(const pelx::TreemapCell& c) const noexcept {
        size_t h = std::hash<pelx::Rect>{}(c.rect);
        for (int64_t v : {int64_t{c.node}, int64_t{c.depth}, int64_t{c.isLeaf}, int64_t{c.aggregateCount},
                          c.aggregateSize})
            h = h * 1'000'003 ^ std::hash<int64_t>{}(v);
        return h;
    }
};
