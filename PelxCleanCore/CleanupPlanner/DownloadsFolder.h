#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CleanupPlanner/DownloadEntry.h"
#include "Platform/Process/UserFolders.h"

namespace pelx {

/// What a home's downloads folder offers: its downloads, or why it offers none. A plain value.
struct DownloadsFolder {
    std::vector<DownloadEntry> entries;
    /// Localised; set exactly when the folder offers nothing because it is another folder's place
    /// or cannot be read, and then says which (naming the downloads folder and the other place).
    std::optional<std::string> problem;

    /// Lists the downloads folder of `folders` where its links lead (`downloadsTarget`), so every
    /// entry has its real path, leaving out the other user folders and their places
    /// (`DownloadsAnalyzer::analyze`). Blocks while it measures; call it off the main thread.
    [[nodiscard]] static DownloadsFolder read(const platform::UserFolders& folders);
};

} // namespace pelx
