#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Applications/ScriptFile.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// The look-ups a batch of entry readings makes, each through the place resolver's time-out and
/// remembered for the batch: places, the names in search folders, program files read as scripts.
/// Counts its work (`looks`). Not for use by two threads at once.
class LaunchLookups {
public:
    explicit LaunchLookups(const platform::PlaceResolver::Sources& places);

    /// Where `path` leads (`PlaceResolver::resolve`), counted.
    [[nodiscard]] std::optional<platform::PlaceResolver::Place> place(const std::string& path);

    /// The names in `folder` (an absolute path, its links followed), listed once; none when it is
    /// missing or no folder; nothing when they cannot be told (a folder that cannot be listed, or
    /// on a mount that does not answer).
    [[nodiscard]] const std::optional<std::unordered_set<std::string>>& listing(const std::string& folder);

    /// The program file at `path` (a real path on a mount that answered), read once.
    [[nodiscard]] const ScriptFile& script(const std::string& path);

    /// The file at `path` (a real path on a mount that answered) that an interpreter is given to
    /// run, read once; kept apart from `script`, as no launcher runs it.
    [[nodiscard]] const ScriptFile& code(const std::string& path);

    /// The file at `path` as `script` read it; nothing when it was never asked for.
    [[nodiscard]] const ScriptFile* scriptRead(const std::string& path) const;

    /// The resolver itself, for looks that are not the readings' work.
    [[nodiscard]] platform::PlaceResolver& resolver() { return resolver_; }

    /// The places, listings and scripts asked for so far, remembered ones included, and whatever
    /// else counts into `work`.
    [[nodiscard]] size_t looks() const { return looks_; }
    [[nodiscard]] size_t* work() { return &looks_; }

private:
    platform::PlaceResolver resolver_;
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> listings_;
    std::unordered_map<std::string, ScriptFile> scripts_;
    std::unordered_map<std::string, ScriptFile> codes_;
    size_t looks_ = 0;
};

} // namespace pelx
