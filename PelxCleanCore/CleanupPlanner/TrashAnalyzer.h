#pragma once

#include <string>
#include <vector>

#include "CleanupPlanner/TrashLocation.h"
#include "StorageAccounting/VolumeInfo.h"
#include "StorageAccounting/VolumeSources.h"

namespace pelx::TrashAnalyzer {

/// The user's Trash folders with their measured entries: first the home trash of `home` (named
/// after the first startup volume of `volumes`, else "Startup volume"), then, for every volume
/// that is not the startup volume, in the given order, its "$top/.Trash/$uid" (when "$top/.Trash"
/// is a real sticky folder) and "$top/.Trash-$uid" for the process's user id. A trash folder that
/// is missing, is a symbolic link or is not the user's gives no location, and so does every trash of
/// a network or FUSE volume that does not answer within `sources.networkTimeout`
/// (`Volumes::answering`); a files/ folder that
/// cannot be opened or listed gives a location marked not accessible, never an empty one. An
/// entry named ".DS_Store" is dropped; an entry that cannot be measured is left out. Never throws;
/// touches the disk and measures every entry in full, so it runs off the main thread.
[[nodiscard]] std::vector<TrashLocation>
locations(const std::string& home, const std::vector<VolumeInfo>& volumes, const VolumeSources& sources = {});

} // namespace pelx::TrashAnalyzer
