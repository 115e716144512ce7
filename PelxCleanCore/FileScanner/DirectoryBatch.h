#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "FileScanner/RawEntry.h"

namespace pelx {

/// The entries of one folder with their name bytes back to back. One thread reuses one batch
/// from folder to folder: `clear` keeps the storage.
struct DirectoryBatch {
    std::vector<RawEntry> entries; ///< in the order the file system returned them
    std::vector<uint8_t> names;

    [[nodiscard]] std::string_view name(const RawEntry& entry) const {
        return {reinterpret_cast<const char*>(names.data()) + entry.nameOffset,
                static_cast<size_t>(entry.nameLength)};
    }
    void clear() {
        entries.clear();
        names.clear();
    }
};

} // namespace pelx
