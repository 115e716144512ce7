#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "StorageAccounting/LeftOutPlaces.h"

namespace pelx {

/// The rows of the storage map's side list: the focus's children by size, or, while a search
/// is typed, the largest files under the focus whose names contain it, outside the places Large
/// Files leaves out too. Pure; main thread (it reads the model's tree).
struct SideListContent {
    /// At most this many rows are listed, however many nodes there are.
    static constexpr size_t rowLimit = 600;
    /// A search asks for at most this many hits.
    static constexpr int searchLimit = 300;

    std::vector<int32_t> nodes; ///< the listed nodes, at most `rowLimit`
    size_t total = 0;           ///< every node of the content, for the header
    bool searching = false;

    /// `query` is the search as typed, lower-cased and not trimmed: blanks search too. A search
    /// never finds files in `places` (the package folders among them unless
    /// `showPackageContents`); the children are listed wherever the focus is.
    [[nodiscard]] static SideListContent of(const ScanTree& tree, int32_t focus, const QString& query,
                                            SizeKind sizeKind, bool showPackageContents,
                                            const LeftOutPlaces& places);
};

} // namespace pelx
