#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CleanupPlanner/CleanupCategory.h"
#include "Platform/Trash/TrashVolume.h"
#include "Platform/Trash/TrashedFile.h"
#include "SafeDeletion/DeletionStatus.h"

namespace pelx {

/// What happened to one item of a cleanup run, identified by its path. A plain value.
struct DeletionRecord {
    std::string path; ///< the item's absolute byte path
    DeletionStatus status = DeletionStatus::skipped;
    std::string detail;                   ///< localised explanation, made when the record was
    std::optional<std::string> trashPath; ///< where it went; only for movedToTrash, when known
    /// Which file went there, so that a later item in the same slot is never taken for it; set
    /// with `trashPath` when the trasher reports it, absent in reports written before it was kept.
    std::optional<TrashedFile> trashIdentity;
    /// The disk of the Trash it went to, as noted before it moved, so that Put Back follows the
    /// disk wherever it is mounted now; absent in reports written before it was kept.
    std::optional<TrashVolume> trashVolume;
    int64_t logicalSize = 0;   ///< as measured before the run
    int64_t allocatedSize = 0; ///< as measured before the run
    CleanupCategory category = CleanupCategory::other;
    bool restored = false; ///< set by the caller once the item was put back

    [[nodiscard]] const std::string& id() const { return path; }

    friend bool operator==(const DeletionRecord&, const DeletionRecord&) = default;
};

} // namespace pelx
