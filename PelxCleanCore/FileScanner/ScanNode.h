#pragma once

#include <cstdint>

#include "FileScanner/NodeFlags.h"

namespace pelx {

/// One entry of a scan tree: a fixed 64-byte record with no allocation of its own. Memory
/// budget: 64 bytes a node plus its name bytes, so ten million entries take about 0.8 GB.
struct ScanNode {
    uint32_t nameOffset = 0; ///< start of the name in the tree's shared name buffer
    uint16_t nameLength = 0; ///< name length in bytes (names are cut to 65,535 bytes)
    NodeFlags flags;
    int32_t parent = -1;       ///< parent index; -1 for the root
    int32_t childStart = 0;    ///< first child; meaningful only when childCount > 0
    int32_t childCount = 0;    ///< 0 for files and for folders not read
    uint32_t fileCount = 0;    ///< 1 for a regular file, 0 for other leaves, the roll-up for a folder
    int64_t logicalSize = 0;   ///< content bytes; the roll-up for a folder
    int64_t allocatedSize = 0; ///< allocated bytes; the roll-up for a folder
    int64_t privateSize = 0;   ///< bytes shared with no clone; -1 when not reported
    int64_t modified = 0;      ///< modification time, whole seconds since 1970 UTC
    uint64_t fileID = 0;       ///< inode number

    friend bool operator==(const ScanNode&, const ScanNode&) = default;
};

static_assert(sizeof(ScanNode) == 64, "a scan node is exactly 64 bytes");

} // namespace pelx
