#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Applications/CommandReading.h"
#include "Applications/EntryLaunches.h"
#include "Applications/LaunchLookups.h"
#include "Applications/LaunchTexts.h"
#include "Applications/NamedPlaces.h"

namespace pelx {

/// The program files one entry runs, read for what they may start: a binary is left, a script
/// (`ScriptFile`) is read as shell text by `CommandReading`, `$0` its path as named and where it
/// leads, its text kept for the net (`LaunchTexts`). Each script is read once per entry, three
/// deep at most and a few dozen in all; past that, or unreadable, or running itself, the launch
/// is `unknown`. One entry's; not for use by two threads at once.
class ScriptReading {
public:
    ScriptReading(LaunchLookups& lookups, EntryLaunches::Launch& launch, LaunchTexts& texts);

    /// A program `match` runs, met by `commands` in `context`: read when a script.
    void runs(const NamedPlaces::Match& match, const std::string& current,
              const CommandReading::Context& context, CommandReading& commands);

    /// True while a script is being read: what it starts is its own doing, not the entry's.
    [[nodiscard]] bool reading() const { return !chain_.empty(); }

private:
    LaunchLookups& lookups_;
    EntryLaunches::Launch& launch_;
    LaunchTexts& texts_;
    std::unordered_set<std::string> read_; // by real path
    std::vector<std::string> chain_;       // the scripts being read
};

} // namespace pelx
