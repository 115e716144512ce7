#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "Base/Date.h"
#include "FileScanner/SizeKind.h"
#include "StorageAccounting/FileCategory.h"
#include "StorageAccounting/LeftOutPlaces.h"

namespace pelx {

/// Which files `TreeQuery::largestFiles` keeps. The defaults keep every file of the tree
/// outside packages and Trash folders, ranked by allocated size; an empty set or text means "no
/// test".
struct FileFilter {
    int64_t minimumSize = 0;                                   ///< inclusive
    int64_t maximumSize = std::numeric_limits<int64_t>::max(); ///< inclusive
    std::optional<Date> modifiedBefore; ///< keep files modified strictly before (whole seconds)
    std::optional<Date> modifiedAfter;  ///< keep files modified at or after (whole seconds)
    std::set<FileCategory> categories;  ///< keep files whose extension's category is listed
    std::set<std::string> extensions;   ///< lower-case, no dot; compared as given
    std::string nameContains;           ///< case-insensitive substring of the name
    int32_t under = 0;                  ///< search only this node's subtree
    bool includePackageContents = false;
    LeftOutPlaces places; ///< folders left out besides packages and Trash folders found by name
    SizeKind sizeKind = SizeKind::allocated; ///< the size tested, ranked and reported

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

} // namespace pelx
