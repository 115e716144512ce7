#pragma once

#include <cstdint>

#include "StorageAccounting/FileCategory.h"

namespace pelx {

/// The files of one category under a node: their sizes summed and their number.
struct CategoryTotal {
    FileCategory category = FileCategory::other;
    int64_t logical = 0;
    int64_t allocated = 0;
    int64_t files = 0;

    friend bool operator==(const CategoryTotal&, const CategoryTotal&) = default;
};

} // namespace pelx
