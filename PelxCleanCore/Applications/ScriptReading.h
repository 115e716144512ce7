#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Applications/CommandReading.h"
#include "Applications/EntryLaunches.h"
#include "Applications/LaunchLookups.h"
#include "Applications/LaunchTexts.h"
#include "Applications/NamedPlaces.h"
#include "Applications/ScriptLanguage.h"

namespace pelx {

/// The program files one entry runs, read for what they may start, each in its own language: a
/// binary is left; shell text is read as commands by `CommandReading`; an interpreter's code
/// (`CodeText`) only for the places its strings name, its other words being no commands. `$0` is
/// the file's path as named and where it leads; each text read is kept for the net
/// (`LaunchTexts`). Each file is read once per entry: met again while being read (itself through
/// `$0`, a cycle of scripts) it adds nothing. Three deep at most and a few dozen in all; past that,
/// or unreadable, the launch is `unknown`. One entry's; not for use by two threads at once.
class ScriptReading {
public:
    ScriptReading(LaunchLookups& lookups, EntryLaunches::Launch& launch, LaunchTexts& texts);

    /// A program `match` that `commands` runs in `context`: read in `language` when given (a
    /// shell given the file), else in the language its `#!` line names (`scriptLanguage`).
    void runs(const NamedPlaces::Match& match, const std::string& current,
              const CommandReading::Context& context, CommandReading& commands,
              std::optional<ScriptLanguage> language = std::nullopt);

    /// The file `match` an interpreter of `language` is given to run: read as its code.
    void interprets(const NamedPlaces::Match& match, ScriptLanguage language, const std::string& current,
                    const CommandReading::Context& context, CommandReading& commands);

    /// Code in `language` (no shell) read from `text`: each string it quotes tried as a place from
    /// `current` (`WordPlaces::consider`), and when it may reach the home, its strings noted
    /// (`Launch::homeCode`).
    void code(std::string_view text, ScriptLanguage language, const std::string& current,
              const WordExpansion::Scope& scope, WordPlaces& words);

    /// True while a file is being read: what it starts is its own doing, not the entry's.
    [[nodiscard]] bool reading() const { return !chain_.empty(); }

private:
    void read(const NamedPlaces::Match& match, const ScriptFile& file, std::optional<ScriptLanguage> language,
              bool interpreted, const std::string& current, const CommandReading::Context& context,
              CommandReading& commands);

    LaunchLookups& lookups_;
    EntryLaunches::Launch& launch_;
    LaunchTexts& texts_;
    std::unordered_set<std::string> read_; // by real path
    std::vector<std::string> chain_;       // the files being read
};

} // namespace pelx
