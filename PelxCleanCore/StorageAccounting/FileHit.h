#pragma once

#include <cstdint>

namespace pelx {

/// One file or folder of a query result: its node and the size it was ranked by.
struct FileHit {
    int32_t node = 0;
    int64_t size = 0;

    friend bool operator==(const FileHit&, const FileHit&) = default;
};

} // namespace pelx
