#pragma once

#include <cstdint>

namespace pelx {

/// One folder entry as the reader found it; absent attributes keep these defaults.
struct RawEntry {
    /// Object types.
    static constexpr uint32_t typeRegular = 1;
    static constexpr uint32_t typeDirectory = 2;
    static constexpr uint32_t typeBlockDevice = 3;
    static constexpr uint32_t typeCharacterDevice = 4;
    static constexpr uint32_t typeSymlink = 5;
    static constexpr uint32_t typeSocket = 6;
    static constexpr uint32_t typeFifo = 7;
    /// Flag bits: compressed by the file system; content not present locally (never on Linux).
    static constexpr uint32_t flagCompressed = 0x20;
    static constexpr uint32_t flagDataless = 0x40000000;
    /// Extended flag bits: may share blocks with a clone; has holes.
    static constexpr uint64_t extendedMayShareBlocks = 0x1;
    static constexpr uint64_t extendedSparse = 0x10;
    /// Mount status bit: the folder is the root of a mount other than its parent folder's.
    static constexpr uint32_t mountPoint = 0x1;

    int64_t nameOffset = 0; ///< start of the name in the batch's name bytes
    int64_t nameLength = 0; ///< bytes, without the terminating zero
    uint32_t objType = 0;   ///< type*; 0 when not known
    int32_t device = 0;     ///< (major << 20) | minor
    uint32_t bsdFlags = 0;  ///< flag*
    uint32_t linkCount = 1;
    uint64_t fileID = 0;
    int64_t modified = 0; ///< whole seconds since 1970 UTC
    int64_t logicalSize = 0;
    int64_t allocatedSize = 0;
    int64_t privateSize = -1; ///< -1: not reported
    uint64_t cloneID = 0;
    uint64_t extFlags = 0;    ///< extended*
    uint32_t mountStatus = 0; ///< mountPoint
    int32_t error = 0;        ///< errno for this entry alone; 0 none

    friend bool operator==(const RawEntry&, const RawEntry&) = default;
};

} // namespace pelx
