#pragma once

#include <optional>

#include "FileScanner/SizeKind.h"
#include "StorageAccounting/Rect.h"

namespace pelx {

/// Settings of a treemap layout; lengths in points, areas in square points.
struct TreemapOptions {
    /// Which node size gives the areas.
    SizeKind sizeKind = SizeKind::allocated;
    /// A folder is opened only when both sides of its rectangle are at least this long.
    double minimumOpenSide = 26;
    /// A child whose area would be below this is pooled into its folder's aggregate cell.
    double minimumArea = 14;
    /// Folders at this depth or deeper are not opened.
    int maximumDepth = 7;
    /// Height of the title strip kept free along the minimum-y edge of an opened folder.
    double header = 15;
    /// Inset on every side between an opened folder's rectangle and its contents.
    double padding = 1.5;
    /// Open packages below the top level too.
    bool showPackageContents = false;
    /// When present, only cells that intersect it are produced.
    std::optional<Rect> visible;
};

} // namespace pelx
