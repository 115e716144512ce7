#pragma once

#include <string>

#include "CleanupPlanner/CleanupItem.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

/// One entry directly inside a Trash location's files/ folder, identified by its path. A plain value.
struct TrashItem {
    std::string path; ///< the location's path, "/", the entry's name
    Measurement measurement;

    [[nodiscard]] const std::string& id() const { return path; }
    /// The entry's name (last path component).
    [[nodiscard]] std::string name() const;
    /// The item as a cleanup candidate for permanent removal: category trash, review risk, with
    /// the Trash texts, localised now.
    [[nodiscard]] CleanupItem cleanupItem() const;

    friend bool operator==(const TrashItem&, const TrashItem&) = default;
};

} // namespace pelx
