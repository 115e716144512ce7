#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Applications/DesktopEntry.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// What desktop entries may start, read the way the desktop starts them, for telling which
/// folders hold which programs. Nothing is ever run. Every status is read through a
/// `PlaceResolver`, so a program or a path on a network or FUSE mount that does not answer is
/// left unknown instead of waited on.
///
/// One object serves one batch of entries (it remembers every place it looked up). Not for use
/// by two threads at once; make one per batch.
class EntryLaunches {
public:
    /// What one entry may start.
    struct Launch {
        /// The real path (links followed) of the regular file the desktop would run: for a bare
        /// name its first match in the search path. Nothing when it cannot be told: missing, on a
        /// mount that does not answer, no regular file, or behind a wrapper that is not unwrapped.
        std::optional<std::string> program;
        /// `program` as the entry names it, before its links are followed: tidied, "~" read, and
        /// for a bare name the match in the search path.
        std::optional<std::string> named;
        /// Every path the entry names, tidied as written and, where it can be followed, where it
        /// leads: every match of its program's and its `TryExec`'s names, and the paths among its
        /// arguments (also inside a shell's `-c` string), read against `Path=`.
        std::vector<std::string> paths;

        friend bool operator==(const Launch&, const Launch&) = default;
    };

    /// What the entries are read against.
    struct Environment {
        std::string home; ///< as written; "~" is read as it (empty: no home)
        /// PATH's folders; the home's ".local/bin" is searched after them.
        std::vector<std::string> searchPath;
        platform::PlaceResolver::Sources places = {};
    };

    explicit EntryLaunches(Environment environment);

    /// The entry in `file`, followed through its links to a regular file on a mount that answers;
    /// nothing otherwise (`DesktopEntry::read`).
    [[nodiscard]] std::optional<DesktopEntry> read(const std::string& file, std::string_view locale);

    /// The files named "*.desktop" directly in `folder` (its links followed), in name order;
    /// none when it is missing, unreadable or on a mount that does not answer.
    [[nodiscard]] std::vector<std::string> entryFiles(const std::string& folder);

    /// What `entry` may start: `Exec` with `env [option…] [NAME=value…]` and `sh -c`/`bash -c`
    /// (also dash, zsh, ksh) unwrapped to the command they run, "~" read as the home, "//" as
    /// "/", a relative program read against `Path=` only, a bare name looked for in the search
    /// path. A `-c` string that is not one plain command (pipes, lists, redirections,
    /// substitutions, globs) names no program, but every path in it counts; so does every path of
    /// an `Exec` whose quotes do not close.
    [[nodiscard]] Launch of(const DesktopEntry& entry);

    /// Where `path` leads, through the resolver's time-out (`PlaceResolver::resolve`).
    [[nodiscard]] std::optional<platform::PlaceResolver::Place> place(const std::string& path);

private:
    struct Reading;

    Environment environment_;
    platform::PlaceResolver resolver_;
};

} // namespace pelx
