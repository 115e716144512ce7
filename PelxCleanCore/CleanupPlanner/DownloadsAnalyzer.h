#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "CleanupPlanner/DownloadEntry.h"

namespace pelx::DownloadsAnalyzer {

/// The six lower-case extensions of files still being written by a browser or download tool
/// (crdownload, part, download, partial, opdownload, tmp). Built once, never changed.
[[nodiscard]] const std::unordered_set<std::string>& partialExtensions();

/// What the caller already knows around the folder. Nothing here is looked up again, so another
/// user folder on a disk that does not answer never holds the listing.
struct Surroundings {
    /// Where the folder leads, links followed; nothing: only as written.
    std::optional<std::string> place;
    /// The home's other user folders ("Documents" kept in the downloads folder is no download),
    /// each as written and, where it could be told, where it leads.
    std::vector<std::string> userFolders;
    /// The mount points of the mount table.
    std::vector<std::string> mountPoints;
};

/// Describes every entry at the top level of `folder` whose name does not begin with ".":
/// its kind, category, measurement (a folder with all its contents), arrival date and, for an
/// archive, an entry beside it that may be its extracted content. Largest allocated size first;
/// equal sizes in name-byte order. An entry that cannot be measured is left out, and so is one
/// that is or holds one of the user folders of `around`, or one of its mount points (a status
/// read of a mount's root waits for as long as its disk does not answer; such an entry is
/// never removed anyway), each under the folder as written or at its place. Throws
/// std::system_error with the listing's error number when the folder cannot be listed. Blocks
/// while it measures; call it off the main thread. Keeps nothing between calls.
[[nodiscard]] std::vector<DownloadEntry> analyze(const std::string& folder, const Surroundings& around = {});

} // namespace pelx::DownloadsAnalyzer
