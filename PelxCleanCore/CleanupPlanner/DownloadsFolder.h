#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CleanupPlanner/DownloadEntry.h"
#include "Platform/Process/UserFolders.h"

namespace pelx {

/// What a home's downloads folder offers: its downloads, or why it offers none. A plain value.
struct DownloadsFolder {
    /// Why the folder offers nothing.
    struct Problem {
        enum class Kind {
            withheld,   ///< it is another folder's place (the home, a user or base folder...)
            missing,    ///< it, or where it leads, does not exist
            unreadable, ///< following or listing it failed
        };
        Kind kind = Kind::unreadable;
        /// Localised; says what happened, naming the downloads folder and the other place.
        std::string text;

        friend bool operator==(const Problem&, const Problem&) = default;
    };

    std::vector<DownloadEntry> entries;
    /// Set exactly when the folder offers nothing because it is another folder's place or cannot
    /// be read.
    std::optional<Problem> problem;

    /// Lists the downloads folder of `folders` where its links lead (`downloadsTarget`), so every
    /// entry has its real path, leaving out the other user folders where `folders` says they are
    /// and lead (nothing is followed again) and every entry that is or holds a mount point of
    /// `<procRoot>/self/mountinfo` (`DownloadsAnalyzer::analyze`). Blocks while it measures; call
    /// it off the main thread.
    [[nodiscard]] static DownloadsFolder read(const platform::UserFolders& folders,
                                              const std::string& procRoot = "/proc");
    /// Reads the downloads folder of `home`: its user folders (`UserFolders::of`) and mounts
    /// through `sources`, then `read`. Off the main thread.
    [[nodiscard]] static DownloadsFolder of(const std::string& home,
                                            const platform::PlaceResolver::Sources& sources = {});
};

} // namespace pelx
