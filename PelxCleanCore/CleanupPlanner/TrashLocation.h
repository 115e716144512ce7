#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CleanupPlanner/TrashItem.h"

namespace pelx {

/// One Trash folder as the Trash screen shows it, identified by its path: the files/ folder of a
/// freedesktop trash, so its items are exactly what can be put back or removed. A plain value.
struct TrashLocation {
    std::string path;             ///< the trash's files/ folder
    std::string volumeName;       ///< display name of the volume it belongs to
    bool accessible = false;      ///< false when the folder could not be opened or listed
    std::vector<TrashItem> items; ///< largest allocated size first; empty when not accessible

    [[nodiscard]] const std::string& id() const { return path; }
    /// Sums over the items; 0 without items.
    [[nodiscard]] int64_t logical() const;
    [[nodiscard]] int64_t allocated() const;
    [[nodiscard]] int64_t fileCount() const;

    friend bool operator==(const TrashLocation&, const TrashLocation&) = default;
};

} // namespace pelx
