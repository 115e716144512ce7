#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Date.h"

namespace pelx {

/// One copy of a duplicated content, filled from the scan tree it was found in. A plain value:
/// safe to copy between threads; it refers to the tree only by node index. Identified by `path`.
struct DuplicateFile {
    int32_t node = 0;          ///< index of the file's node in its scan tree
    std::string path;          ///< exact absolute byte path of the file
    Date modified;             ///< the node's modification time (whole seconds)
    int64_t allocatedSize = 0; ///< allocated bytes
    int64_t privateSize = 0;   ///< bytes shared with no clone; -1 when not reported
    uint64_t fileID = 0;       ///< inode number
    bool mayShareBlocks = false;
    uint64_t cloneID = 0; ///< the node's clone identifier, 0 when it has none
    /// Further hard-link names of this file met by the search; empty for a file with one name.
    std::vector<std::string> hardLinkPaths;

    friend bool operator==(const DuplicateFile&, const DuplicateFile&) = default;
};

} // namespace pelx
