#pragma once

#include <string>

#include "CleanupPlanner/CleanupItem.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

/// A Library entry named after an identifier that no installed application answers to,
/// identified by its path. A plain value.
struct Leftover {
    std::string path;       ///< home + "/" + location + "/" + entry name
    std::string identifier; ///< the entry's name without the row's suffix, as found on disk
    std::string location;   ///< e.g. "Library/Preferences"
    Measurement measurement;

    [[nodiscard]] const std::string& id() const { return path; }

    /// The review-risk cleanup candidate of category leftover for this entry, its texts
    /// localised now. Pure.
    [[nodiscard]] CleanupItem cleanupItem() const;

    friend bool operator==(const Leftover&, const Leftover&) = default;
};

} // namespace pelx
