#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Applications/EntryLaunches.h"
#include "Applications/LaunchLookups.h"

namespace pelx {

/// The places one entry names, noted in its launch (`Launch::paths`, `files`, `folders`) as
/// written, with every link met on the way and where they lead, each looked up once through the
/// batch's look-ups. Remembers whether a place looked up could not be told. One entry's; not for
/// use by two threads at once.
class NamedPlaces {
public:
    /// A place found as a regular file.
    struct Match {
        std::string named; ///< as written, tidied
        std::string path;  ///< its real path
        bool executable = false;
    };

    NamedPlaces(LaunchLookups& lookups, EntryLaunches::Launch& launch);

    /// `path` (absolute) as a place the entry names when `always` or something is there: noted
    /// as written, with its links and where it leads. Its match when it is a regular file.
    std::optional<Match> candidate(const std::string& path, bool always);

    /// Notes `folder` as one a program of the entry starts in.
    void addFolder(const std::string& folder);

    /// True when a place looked up could not be told since `clearUnresolved`.
    [[nodiscard]] bool unresolved() const { return unresolved_; }
    void clearUnresolved() { unresolved_ = false; }
    void markUnresolved() { unresolved_ = true; }

    [[nodiscard]] LaunchLookups& lookups() { return lookups_; }

private:
    struct Candidate {
        std::optional<Match> match;
        bool unresolved = false;
        bool noted = false; ///< in the launch; a missing place asked for only if there is not
    };

    void add(const std::string& path);
    /// Adds every link met on the way to where `path` (absolute) leads, by its own place and by
    /// where it leads, following each link's own target so that a link in the middle of a chain
    /// is met too. `budget` bounds the links followed.
    void linksOn(const std::string& path, std::vector<std::string>& links, int& budget);

    LaunchLookups& lookups_;
    EntryLaunches::Launch& launch_;
    std::unordered_set<std::string> named_;                 // launch.paths
    std::unordered_map<std::string, Candidate> candidates_; // looked up, by absolute path
    std::unordered_set<std::string> foldersNamed_;          // launch.folders
    bool unresolved_ = false;
};

} // namespace pelx
