#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "Model/MapPalette.h"
#include "StorageAccounting/TreemapCell.h"

class QPainter;

namespace pelx {

/// What one rendering of the storage map draws with, gathered once per rendering.
struct MapPaintContext {
    const ScanTree& tree;
    MapPalette palette = MapPalette::pelx;
    SizeKind sizeKind = SizeKind::allocated;
    /// The search text in lower case; empty when not searching.
    QString needle;
    /// The nodes whose paths are in the cleanup selection.
    const std::unordered_set<int32_t>& selectedNodes;
};

/// How the storage map draws its cells and overlays: leaves in their category's palette colour
/// darkened by depth, folders as frames with a title strip, labels only where they fit. Pure
/// drawing from the cell and the context; colours resolved at call time. Main thread.
namespace MapPainter {

/// The category a leaf is coloured by: pooled cells and plain folders `other`, packages by
/// extension ("app" is `application`), files by extension.
[[nodiscard]] FileCategory category(const ScanTree& tree, const TreemapCell& cell);
/// The fill of a leaf, search dimming included.
[[nodiscard]] QColor leafColor(const MapPaintContext& context, const TreemapCell& cell);
/// The leaf's drawn shape: the cell inset by 0.75 on each axis longer than 4.
[[nodiscard]] QRectF leafShape(const Rect& rect);
/// Whether a leaf shape carries its name, its size, and the gloss.
[[nodiscard]] bool showsTitle(const QRectF& shape);
[[nodiscard]] bool showsSize(const QRectF& shape);
[[nodiscard]] bool showsGloss(const QRectF& shape);

/// Draws one cell; cells 0.5 wide or high or less draw nothing.
void drawCell(QPainter& painter, const MapPaintContext& context, const TreemapCell& cell);
/// The ring around the cell under the pointer.
void drawHover(QPainter& painter, const Rect& rect);
/// The dashed outline of the selected item.
void drawSelection(QPainter& painter, const Rect& rect);

/// One rendering of the part `area` of the map: the canvas colour, every cell meeting `area`
/// in list order, then the hover ring and the outline of the first unpooled cell of
/// `selection`.
void paintMap(QPainter& painter, const QRectF& area, const std::vector<TreemapCell>& cells,
              const MapPaintContext& context, const std::optional<Rect>& hover,
              const std::optional<int32_t>& selection);

} // namespace MapPainter

} // namespace pelx
