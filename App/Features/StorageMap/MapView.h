#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "FileScanner/SizeKind.h"
#include "StorageAccounting/TreemapCell.h"
#include "StorageAccounting/TreemapOptions.h"

namespace pelx {

/// The zoom and pan of the storage map: a zoom of 1 to 12 and an offset whose every axis lies
/// between pane × (1 − zoom) and 0, so the zoomed content always covers the pane. The bases
/// are the values at the end of the last gesture, from which the next one starts. A plain value.
struct MapView {
    static constexpr double maximumZoom = 12;

    double zoom = 1;
    double zoomBase = 1;
    QPointF offset;
    QPointF dragBase;

    /// Zoom 1 and no pan.
    [[nodiscard]] bool isReset() const { return zoom == 1 && offset.isNull(); }

    /// One step of a pinch that started at `start`: zoom = magnification × zoomBase within
    /// 1…12, the content point under `start` kept there, the offset clamped.
    [[nodiscard]] MapView zoomed(double magnification, QPointF start, QSizeF pane) const;
    /// One step of a drag: offset = dragBase + translation, clamped; nothing moves at zoom 1.
    [[nodiscard]] MapView panned(QPointF translation, QSizeF pane) const;
    /// The end of a gesture: the bases take the current values.
    [[nodiscard]] MapView settled() const;

    /// The rectangle the layout fills: at the offset, the pane times the zoom.
    [[nodiscard]] Rect contentRect(QSizeF pane) const;
    /// `offset` kept between pane × (1 − zoom) and 0 on each axis.
    [[nodiscard]] static QPointF clamped(QPointF offset, double zoom, QSizeF pane);

    friend bool operator==(const MapView&, const MapView&) = default;
};

/// The storage map's layout settings for a pane: the map's fixed limits, the size kind, the
/// package setting and the pane itself as the visible rectangle.
[[nodiscard]] TreemapOptions mapLayoutOptions(SizeKind sizeKind, bool showPackageContents, QSizeF pane);

/// The index of the cell under `point`: of the cells containing it, the deepest, and among
/// equally deep ones the later. Cells too small to draw count too.
[[nodiscard]] std::optional<size_t> hitCell(const std::vector<TreemapCell>& cells, QPointF point);

} // namespace pelx
