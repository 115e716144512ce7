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
    /// Appends an entry named `name`, its other fields at their defaults, and returns it to be
    /// filled in (valid until the next `add`).
    RawEntry& add(std::string_view name) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
        const auto offset = static_cast<int64_t>(names.size());
        names.insert(names.end(), bytes, bytes + name.size());
        RawEntry& entry = entries.emplace_back();
        entry.nameOffset = offset;
        entry.nameLength = static_cast<int64_t>(name.size());
        return entry;
    }
    void clear() {
        entries.clear();
        names.clear();
    }
};

} // namespace pelx
