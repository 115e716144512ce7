#pragma once

#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "CleanupPlanner/ManualHint.h"
#include "ScreenParts/Candidates/CandidateListModel.h"

namespace pelx {

/// The sections of the developer list, in order: one per owner of the developer items (items
/// without an owner under the empty owner), the largest group total first and items in list
/// order; then the build folders of the last scan when there are any; then the reported-only
/// locations when there are any. Headers are "%@ · %@" with the owner (as the items carry it)
/// or the build-folder text, and the summed allocated size; the reported-only header has no
/// size. Pure; main thread (texts are looked up).
[[nodiscard]] std::vector<CandidateSection>
developerSections(const std::vector<CleanupItem>& developer, const std::vector<CleanupItem>& buildArtifacts,
                  const std::vector<CleanupCatalog::ManualHint>& hints);

} // namespace pelx
