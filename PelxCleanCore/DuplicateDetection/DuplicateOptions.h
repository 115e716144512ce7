#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelx {

/// The settings of one duplicate search.
struct DuplicateOptions {
    /// Smallest logical size a file must have to be considered; 0 or less admits every size
    /// above 0 (empty files are never candidates).
    int64_t minimumSize = 1;
    /// When false, files below a folder flagged `package` are left out.
    bool includePackageContents = false;
    /// Folders whose files are never candidates, whatever `includePackageContents` says: the
    /// desktop's thumbnail caches, copies of pictures it made itself, not the user's.
    std::vector<std::string> excludedFolders;
    /// Node index of the folder to search; 0, the root, searches the whole tree. An index that is
    /// not a node of the tree searches nothing.
    int32_t under = 0;
    /// Worker threads per stage; 0 or less chooses half the processors, from 2 to 6.
    int workers = 0;
};

} // namespace pelx
