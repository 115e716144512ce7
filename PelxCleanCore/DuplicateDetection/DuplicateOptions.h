#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "StorageAccounting/LeftOutPlaces.h"

namespace pelx {

/// The settings of one duplicate search.
struct DuplicateOptions {
    /// Smallest logical size a file must have to be considered; 0 or less admits every size
    /// above 0 (empty files are never candidates).
    int64_t minimumSize = 1;
    /// When false, files below a folder flagged `package` or in `places.packageFolders` are left
    /// out.
    bool includePackageContents = false;
    /// Folders whose files are left out besides packages; files in a Trash folder never are
    /// candidates (`TreeQuery::leftOut`): a copy kept there is lost when the Trash is emptied.
    LeftOutPlaces places;
    /// Node index of the folder to search; 0, the root, searches the whole tree. An index that is
    /// not a node of the tree searches nothing.
    int32_t under = 0;
    /// Worker threads per stage; 0 or less chooses half the processors, from 2 to 6.
    int workers = 0;
};

} // namespace pelx
