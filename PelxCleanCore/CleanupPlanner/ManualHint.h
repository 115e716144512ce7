#pragma once

#include <string>

#include "StorageAccounting/Measurement.h"

namespace pelx::CleanupCatalog {

/// A location that only its own tools may reduce: shown with guidance, never removed by the
/// system. Identified by its path; equality covers every field.
struct ManualHint {
    std::string owner;       ///< who manages the location
    std::string path;        ///< the absolute path that was measured
    Measurement measurement; ///< its measurement
    std::string guidance;    ///< localised instructions for reducing it

    [[nodiscard]] const std::string& id() const { return path; }

    friend bool operator==(const ManualHint&, const ManualHint&) = default;
};

} // namespace pelx::CleanupCatalog
