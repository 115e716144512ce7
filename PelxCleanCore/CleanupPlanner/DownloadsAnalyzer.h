#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "CleanupPlanner/DownloadEntry.h"

namespace pelx::DownloadsAnalyzer {

/// The six lower-case extensions of files still being written by a browser or download tool
/// (crdownload, part, download, partial, opdownload, tmp). Built once, never changed.
[[nodiscard]] const std::unordered_set<std::string>& partialExtensions();

/// Describes every entry at the top level of `folder` whose name does not begin with ".":
/// its kind, category, measurement (a folder with all its contents), arrival date and, for an
/// archive, an entry beside it that may be its extracted content. Largest allocated size first;
/// equal sizes in name-byte order. An entry that cannot be measured is left out, and so is one
/// that is or holds one of `userFolders` (the home's other user folders: "Documents" kept in the
/// downloads folder is no download), as written or with links followed. Throws
/// std::system_error with the listing's error number when the folder cannot be listed. Blocks
/// while it measures; call it off the main thread. Keeps nothing between calls.
[[nodiscard]] std::vector<DownloadEntry> analyze(const std::string& folder,
                                                 const std::vector<std::string>& userFolders);

} // namespace pelx::DownloadsAnalyzer
