#pragma once

#include <cstdint>

namespace pelx {

/// One folder entry as decoded from a bulk record; absent attributes keep these defaults.
struct RawEntry {
    int64_t nameOffset = 0; ///< start of the name in the batch's name bytes
    int64_t nameLength = 0; ///< bytes, without the terminating zero
    uint32_t objType = 0;   ///< BulkAttributes::type*; 0 when not returned
    int32_t device = 0;     ///< (major << 20) | minor
    uint32_t bsdFlags = 0;  ///< BulkAttributes::flag*
    uint64_t fileID = 0;
    int64_t modified = 0; ///< whole seconds since 1970 UTC
    uint32_t linkCount = 1;
    int64_t logicalSize = 0;
    int64_t allocatedSize = 0;
    int64_t privateSize = -1; ///< -1: not reported
    uint64_t cloneID = 0;
    uint64_t extFlags = 0;    ///< BulkAttributes::extended*
    uint32_t mountStatus = 0; ///< BulkAttributes::mountPoint
    int32_t error = 0;        ///< errno for this entry alone; 0 none

    friend bool operator==(const RawEntry&, const RawEntry&) = default;
};

} // namespace pelx
