#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/Date.h"
#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/DownloadEntry.h"
#include "CleanupPlanner/TrashLocation.h"
#include "DuplicateDetection/DuplicateResult.h"
#include "Persistence/VolumeSample.h"
#include "StorageAccounting/VolumeInfo.h"

namespace pelx {

/// What the recommendation engine reads: the measurements the model has collected. An analysis
/// that has not finished is absent, and the rules that read it stay silent. A plain value.
struct Findings {
    std::vector<VolumeInfo> volumes;
    std::optional<DuplicateResult> duplicates; ///< the latest finished duplicate search
    std::optional<std::vector<CleanupItem>> caches;
    std::optional<std::vector<CleanupItem>> developer;
    std::optional<std::vector<DownloadEntry>> downloads;
    std::optional<std::vector<TrashLocation>> trash;
    /// Capacity samples, oldest first, keyed by volume identifier (`VolumeInfo::id()`).
    std::map<std::string, std::vector<VolumeSample>> history;
    Date now = std::chrono::system_clock::now(); ///< what ages are measured against
};

} // namespace pelx
