/*
 * Turns pinch and drag steps into a new zoom and offset, and finds the cell under a point. A step
 * scales zoomBase or shifts dragBase, so magnification and translation are totals since the
 * gesture began. Run settled when it ends, or the next gesture starts from the old bases.
 */
#include "Features/StorageMap/MapView.h"

#include <algorithm>

namespace pelx {

namespace {

// std::clamp needs the lower bound to be at most 0, hence a zoom of at least 1. A side of 800 at
// zoom 2 allows -800 to 0.
double clampAxis(double value, double zoom, double side) { return std::clamp(value, side * (1 - zoom), 0.0); }

} // namespace

MapView MapView::zoomed(double magnification, QPointF start, QSizeF pane) const {
    MapView next = *this;
    next.zoom = std::clamp(magnification * zoomBase, 1.0, maximumZoom);
    // The fraction of the content under the start point stays under it.
    const double fx = (start.x() - offset.x()) / (zoom * pane.width());
    const double fy = (start.y() - offset.y()) / (zoom * pane.height());
    // Example on x: pane 800, zoom 1, offset 0, start 200 and a next zoom of 2 give fx 0.25 and
    // 200 - 0.25 * 800 * 2 = -200.
    next.offset =
        clamped({start.x() - fx * pane.width() * next.zoom, start.y() - fy * pane.height() * next.zoom},
                next.zoom, pane);
    return next;
}

MapView MapView::panned(QPointF translation, QSizeF pane) const {
    if (zoom <= 1) return *this;
    MapView next = *this;
    next.offset = clamped(dragBase + translation, zoom, pane);
    return next;
}

MapView MapView::settled() const {
    MapView next = *this;
    next.zoomBase = zoom;
    next.dragBase = offset;
    return next;
}

Rect MapView::contentRect(QSizeF pane) const {
    return {offset.x(), offset.y(), pane.width() * zoom, pane.height() * zoom};
}

QPointF MapView::clamped(QPointF offset, double zoom, QSizeF pane) {
    return {clampAxis(offset.x(), zoom, pane.width()), clampAxis(offset.y(), zoom, pane.height())};
}

TreemapOptions mapLayoutOptions(SizeKind sizeKind, bool showPackageContents, QSizeF pane) {
    return {.sizeKind = sizeKind,
            .minimumOpenSide = 26,
            .minimumArea = 14,
            .maximumDepth = 7,
            .header = 15,
            .padding = 1.5,
            .showPackageContents = showPackageContents,
            .visible = Rect{0, 0, pane.width(), pane.height()}};
}

std::optional<size_t> hitCell(const std::vector<TreemapCell>& cells, QPointF point) {
    std::optional<size_t> answer;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Rect& r = cells[i].rect;
        // Right and bottom edges are excluded, so a point on a border two cells share hits just
        // one of them.
        const bool inside =
            point.x() >= r.minX() && point.x() < r.maxX() && point.y() >= r.minY() && point.y() < r.maxY();
        if (inside && (!answer || cells[i].depth >= cells[*answer].depth)) answer = i;
    }
    return answer;
}

} // namespace pelx
