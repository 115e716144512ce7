#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Applications/ApplicationSources.h"
#include "Applications/EntryLaunches.h"

namespace pelx {

/// The files of the places that start programs of the home (`StartingPlaces`), read into
/// `launches`: what each command may start, read as an entry's is, or, for a place that cannot be
/// read or lies on a mount that does not answer, a launch that is `unknown` naming it. Nothing is
/// waited on. One batch's; not for use by two threads at once.
struct StartingPlaceFiles {
    using Launch = EntryLaunches::Launch;

    StartingPlaceFiles(const ApplicationSources& sources, EntryLaunches& reading,
                       const std::vector<std::string>& homes)
        : sources(sources), reading(reading), homes(homes) {}

    const ApplicationSources& sources;
    EntryLaunches& reading;
    const std::vector<std::string>& homes; ///< the home as written and where it leads
    std::vector<Launch> launches{};

    /// Stands for what `path` may start when it cannot be read (`why`): anything anywhere. The
    /// place is its launch's only path.
    void untold(const std::string& path, Launch::Unread why = Launch::Unread::silentPlace);

    /// The names in `folder`; none when it is missing, nothing (and `untold`) when it cannot be
    /// listed or is on a mount that does not answer.
    [[nodiscard]] std::optional<std::vector<std::string>> names(const std::string& folder);

    /// A regular file a place leads to: where (its links followed) and its mode.
    struct RegularPlace {
        std::string path;
        mode_t mode = 0;
    };

    /// The regular file `path` leads to; nothing when it is missing or no regular file, and
    /// `untold` too when its place cannot be told.
    [[nodiscard]] std::optional<RegularPlace> regularFile(const std::string& path);

    /// The text of the file at `path` (its links followed), at most 512 KiB (a unit, a service or
    /// an action file is a few); nothing when it is missing or no regular file, `untold` when it
    /// cannot be read.
    [[nodiscard]] std::optional<std::string> text(const std::string& path);

    /// What `entry`, read from the file `from`, may start; `from` is named to the user when it
    /// cannot all be read.
    [[nodiscard]] Launch readEntry(const DesktopEntry& entry, const std::string& from);
};

} // namespace pelx
