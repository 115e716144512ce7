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
/// (`LaunchTexts`). A shell script's `$1`… and "$@" are the words it is given. Each file is read
/// once per entry, and again only for other words of the entry's to start: met again while being
/// read (itself through `$0`, a cycle of scripts) it adds nothing. Three deep at most and a few
/// dozen in all; past that, or unreadable, the launch is `unknown`. One entry's; not for use by two threads
/// at once.
class ScriptReading {
public:
    ScriptReading(LaunchLookups& lookups, EntryLaunches::Launch& launch, LaunchTexts& texts);

    /// A program `match` that `commands` runs in `context`: read in `language` when given (a
    /// shell given the file), else in the language its `#!` line names (`scriptLanguage`), with
    /// `arguments` (each its readings) as its `$1`, `$2`… Read again for other arguments when they
    /// hold words of the entry's own command (`entrys`): what it starts of them is the entry's.
    void runs(const NamedPlaces::Match& match, const std::string& current,
              const CommandReading::Context& context, CommandReading& commands,
              std::optional<ScriptLanguage> language = std::nullopt,
              std::vector<std::vector<std::string>> arguments = {}, bool entrys = false);

    /// The file `match` an interpreter of `language` is given to run: read as its code.
    void interprets(const NamedPlaces::Match& match, ScriptLanguage language, const std::string& current,
                    const CommandReading::Context& context, CommandReading& commands);

    /// Code in `language` (no shell) read from `text`: each string it quotes tried as a place from
    /// `current` as written (`WordPlaces::considerWritten`: the language expands no shell variable,
    /// a pattern only where a glob call is given it, `CodeText::Literals::globbed`, and "~" only
    /// where the code does, `CodeText::expandsTilde`), and when it may reach the home,
    /// its strings noted (`Launch::homeCode`).
    void code(std::string_view text, ScriptLanguage language, const std::string& current, WordPlaces& words);

    /// True while a file is being read: what it starts is its own doing, not the entry's.
    [[nodiscard]] bool reading() const { return !chain_.empty(); }

private:
    void read(const NamedPlaces::Match& match, const ScriptFile& file, std::optional<ScriptLanguage> language,
              bool interpreted, const std::string& current, const CommandReading::Context& context,
              CommandReading& commands, std::vector<std::vector<std::string>> arguments = {});

    LaunchLookups& lookups_;
    EntryLaunches::Launch& launch_;
    LaunchTexts& texts_;
    std::unordered_set<std::string> read_;     // by real path
    std::unordered_set<std::string> readWith_; // given words of the entry: by real path and arguments
    size_t readings_ = 0;
    std::vector<std::string> chain_; // the files being read
};

} // namespace pelx
