#pragma once

#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "ScreenParts/Candidates/CandidateListModel.h"

namespace pelx {

/// The sections of the caches list: application caches, browser caches, logs and temporary
/// files, in that order, each with the items of its category in list order and headed by its
/// title and summed allocated size; a category without items has no section and items of any
/// other category are not listed. Pure; main thread (texts are looked up).
[[nodiscard]] std::vector<CandidateSection> cacheSections(const std::vector<CleanupItem>& caches);

} // namespace pelx
