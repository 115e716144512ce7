#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CleanupPlanner/CleanupCategory.h"
#include "CleanupPlanner/Risk.h"
#include "StorageAccounting/Measurement.h"

namespace pelx {

/// One proposed removal, identified by its path; which file it is and where it lies, when it was
/// measured on disk, are in its `measurement` (`identity()`, `realPath`). Texts are stored already
/// localised. A plain value: copy it and pass it between threads freely.
struct CleanupItem {
    std::string path; ///< absolute byte path; the item's identity
    CleanupCategory category = CleanupCategory::other;
    Risk risk = Risk::review;
    std::string reason;                        ///< why the item is listed
    std::string consequence;                   ///< what removing it means for the user
    Measurement measurement;                   ///< as measured when the item was made
    std::optional<std::string> owner;          ///< application or tool the data belongs to
    std::optional<std::string> regeneration;   ///< whether and how the data comes back
    std::vector<std::string> closeFirst;       ///< bundle identifiers that must not be running
    std::optional<std::string> verifyAgainst;  ///< a duplicate's kept copy
    std::optional<std::string> confidenceNote; ///< how certain the finding is

    [[nodiscard]] const std::string& id() const { return path; }
    /// The last path component ("/a/b/" gives "b", "/" gives "/", no slash: the whole path).
    [[nodiscard]] std::string name() const;

    friend bool operator==(const CleanupItem&, const CleanupItem&) = default;
};

} // namespace pelx
