#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Applications/EntryLaunches.h"
#include "Applications/LaunchLookups.h"

namespace pelx {

/// Where the words of one entry that cannot be spelled out whole may lead: a pattern is matched
/// against the folders' listings as the shell expands it, and a word with a part that may be
/// anything (`WordExpansion::anything`) is noted by its fixed start (`Launch::openStarts`), so
/// that it refuses every place it may lead into and never drops out of the reading. One entry's;
/// not for use by two threads at once.
class OpenWords {
public:
    /// `home`: the home the words are read in (empty: none).
    OpenWords(LaunchLookups& lookups, EntryLaunches::Launch& launch, const std::string& home);

    /// True when `text` holds a character the shell's pattern matching reads ("*", "?", "[").
    [[nodiscard]] static bool isPattern(std::string_view text);

    /// The paths the pattern `pattern` (absolute) matches part by part, as the shell expands it
    /// (a leading "." matched only by a "."), in name order, at most `WordExpansion::maximumReadings`;
    /// none when it matches nothing (the shell then keeps the word as written). Where a folder
    /// cannot be listed, or past the cap, the pattern is noted open from there (`open`); so is it
    /// from the folder before a "**" part, which a recursive glob matches at any depth.
    [[nodiscard]] std::vector<std::string> matches(const std::string& pattern);

    /// Notes `text`, a reading that may be anything past what is written before its first
    /// `anything` or pattern character, by that start: an absolute one as it is, a relative one
    /// read against each of `from`; each with its folder tidied, as written and where it leads.
    /// Read from a folder that may be anything past its start, it is noted by that start. With
    /// nothing before that part, a `program` (or a path whose start is the root, or a start of the
    /// home's path) may be anything: the launch is left unknown (`Unread::anywhere`); any other word
    /// is a value (a number, a flag, a name) and no path, and so is a `printed` one whatever
    /// follows (a message `echo` writes is never started nor opened).
    void open(std::string_view text, const std::vector<std::string>& from, bool program,
              bool printed = false);

private:
    /// True when a path starting with `start` may lead anywhere a program folder lies: `start` is
    /// not absolute, is the root, or is a start of the home's path as written or where it leads.
    [[nodiscard]] bool mayLeadAnywhere(std::string_view start);

    LaunchLookups& lookups_;
    EntryLaunches::Launch& launch_;
    std::unordered_set<std::string> noted_; // launch.openStarts
    std::string home_;
    std::vector<std::string> homes_; // the home as written and where it leads, with a final "/"
};

} // namespace pelx
