#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "StorageAccounting/Rect.h"
#include "StorageAccounting/TreemapCell.h"
#include "StorageAccounting/TreemapOptions.h"

/// The squarified treemap of a scan tree: a pure computation from sizes and a rectangle to
/// cells; drawing and hit-testing belong to the caller. No state; callable from any thread on a
/// finished tree.
namespace pelx::Treemap {

/// The cells that show node `root` of `tree` in `bounds`, in depth-first order: for an opened
/// folder its frame (not for `root` itself), then its children's cells largest child first,
/// then its aggregate cell. A folder is opened when it has children, is not a package (unless
/// it is `root` or `showPackageContents` is set), lies above `maximumDepth` and both its sides
/// reach `minimumOpenSide`; opened folders below `root` keep a title strip of `header` when
/// taller than 2.2 headers. Removed children and further hard links never get cells; children
/// too small to see are pooled into one aggregate cell per folder. An empty list means nothing
/// to show: `root` is a folder whose children all have size 0, or nothing meets `visible`.
/// The work is bounded by the options, not by the tree's size: it suits the main thread.
[[nodiscard]] std::vector<TreemapCell> layout(const ScanTree& tree, int32_t root, const Rect& bounds,
                                              const TreemapOptions& options = {});

/// One rectangle for each area (largest first) in `bounds`, in the same order, laid in rows
/// along the shorter side so rectangles stay close to square. Rectangles that do not fit once
/// `bounds` is used up (or has a zero side) stay zero.
[[nodiscard]] std::vector<Rect> squarify(std::span<const double> areas, const Rect& bounds);

} // namespace pelx::Treemap
