#pragma once

#include <vector>

#include "Base/Date.h"
#include "CleanupPlanner/DownloadEntry.h"
#include "ScreenParts/Candidates/CandidateListModel.h"

namespace pelx {

/// The downloads screen's "Added" filter and grouping. Pure; main thread (texts are looked up).
namespace DownloadFilter {

/// The picker's choices in days, in order; 0 is any time.
inline constexpr int choices[] = {0, 30, 90, 365};

/// The entries that pass "added more than `olderThan` days before `now`", in list order. With 0
/// every entry passes. Otherwise an entry's date is when it was added, else when it was last
/// modified, and it passes when that date is strictly before the cutoff; an entry with neither
/// date never passes.
[[nodiscard]] std::vector<DownloadEntry> passing(const std::vector<DownloadEntry>& entries, int olderThan,
                                                 Date now);

/// One section per kind, in the kinds' order (installers, disk images, archives, incomplete
/// downloads, other), each with the candidates of its entries made at `now`, in list order,
/// headed by the kind's title and their summed allocated size; kinds without an entry have no
/// section.
[[nodiscard]] std::vector<CandidateSection> sections(const std::vector<DownloadEntry>& entries, Date now);

} // namespace DownloadFilter

} // namespace pelx
