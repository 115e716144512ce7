#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/EntryLaunches.h"
#include "Applications/NamedPlaces.h"
#include "Applications/OpenWords.h"
#include "Applications/WordExpansion.h"

namespace pelx {

/// Where a word of one entry may lead: each of its readings (`WordExpansion`) tried as a path
/// from the root, the home or a `file://` URL, relative to the folder its command starts in and
/// the entry's, and a bare word by name in the search path, the folders a `PATH=` added and
/// "~/.local/bin"; an option's or assignment's value and each element of a ":" list too. What is
/// found is noted (`NamedPlaces`); a pattern names what it matches and a reading with a part that
/// may be anything is noted open (`OpenWords`). One entry's; not for use by two threads at once.
class WordPlaces {
public:
    using Match = NamedPlaces::Match;

    WordPlaces(NamedPlaces& places, OpenWords& open, const EntryLaunches::Environment& environment);

    [[nodiscard]] const std::string& home() const { return environment_.home; }

    /// `text` with "~" or "~/" at its start read as the home.
    [[nodiscard]] std::string tilde(std::string_view text) const;

    /// The folder the entry starts in (`Path=`, else the home); empty: none.
    void startIn(std::string folder) { base_ = std::move(folder); }
    [[nodiscard]] const std::string& base() const { return base_; }

    /// Every place `word` may name once expanded, from `current`, tried as paths and, bare, as a
    /// program in the search path; the first regular file where a program would be looked for. A
    /// file a runtime is given (`runtimeFile`) is found beside where it starts first, as the runtime
    /// opens it.
    std::optional<Match> consider(std::string_view word, const std::string& current,
                                  const WordExpansion::Scope& scope, bool runtimeFile = false);

    /// Every place the string `text` of an interpreter's code may name, tried as written, as the
    /// language opens it: no variable or brace is read, nor a pattern unless the code matches it
    /// (`globbed`: then a path, one holding a "/", as the shell matches it; a part with none may be
    /// joined to any folder); "~" at its start is the home only when `tilde`
    /// (the code expands it). A string holding the reading's own marks names nothing.
    void considerWritten(std::string_view text, const std::string& current, bool tilde, bool globbed = false);

    /// While set, the words considered are where a program is: one that may lead anywhere leaves
    /// the launch unknown, and a bare one that may be anything past its start is looked for by
    /// name too.
    void readingProgram(bool program) { program_ = program; }

    /// While set, the words considered are only printed (`echo`'s): one with nothing fixed before
    /// a part that may be anything is a message, never a path.
    void readingPrinted(bool printed) { printed_ = printed; }

    /// Notes the folder `path` (relative to `current`) as one a program starts in; where it is
    /// (the first folder a pattern matches; one that may be anything past its start, with
    /// `WordExpansion::anything`), empty when it cannot be told.
    std::string folder(std::string_view path, const std::string& current, const WordExpansion::Scope& scope);

    /// The paths the pattern `pattern` (absolute) matches (`OpenWords::matches`).
    [[nodiscard]] std::vector<std::string> patternMatches(const std::string& pattern) {
        return open_.matches(pattern);
    }

    /// Adds `folder` (absolute, tidied) to the lookup of later bare words, as a `PATH=` does.
    void addSearchFolder(const std::string& folder);

    [[nodiscard]] NamedPlaces& places() { return places_; }

private:
    std::optional<Match> considerText(std::string_view text, const std::string& current, bool runtimeFile);
    /// Each element of a ":" list, where something is found.
    void considerList(std::string_view list, const std::string& current);
    std::optional<Match> considerWhole(const std::string& text, const std::string& current, bool always,
                                       bool runtimeFile = false);
    /// The folders a relative word is read against: where the command starts, and the entry's.
    [[nodiscard]] std::vector<std::string> folders(const std::string& current) const;
    /// Notes a bare `name` in `folder` when listed there; `first` takes its match if it has none.
    /// False when what `folder` holds cannot be told.
    bool listed(const std::string& folder, const std::string& name, std::optional<Match>& first);

    /// Notes `text` open (`OpenWords::open`), read from `current`.
    void open(std::string_view text, const std::string& current);

    NamedPlaces& places_;
    OpenWords& open_;
    const EntryLaunches::Environment& environment_;
    bool program_ = false;
    bool written_ = false; // while set, a pattern is a name as written
    bool printed_ = false;
    std::string base_;
    std::vector<std::string> added_; // folders PATH= added
};

} // namespace pelx
