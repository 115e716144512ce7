#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/ShellText.h"

namespace pelx {

/// What a shell may make of one word of a `ShellText`, leaning towards finding more: "~" at its
/// start, `$HOME`, `$USER`, variables the script set, `${NAME:-default}` (the value and the default
/// both), `$0`, `$1`… and the substitutions whose output can be told without running anything
/// (`dirname`, `readlink -f`, `realpath`, `cd … && pwd`, `echo`). A part that cannot be told
/// (`$@`, an unset variable, any other substitution, a mark that is not `ShellText`'s) stands as
/// `unknown`, so that no path with it is ever found. Pure but for `Scope::work`; any thread.
class WordExpansion {
public:
    /// Stands for a part of a word that cannot be told.
    static constexpr char unknown = ShellText::unknown;
    /// At most this many readings of one word are kept, each at most `maximumLength` bytes: a
    /// word's cost stays bounded however its variables were built.
    static constexpr size_t maximumReadings = 8;
    static constexpr size_t maximumLength = 8192;

    /// What the words are read against.
    struct Scope {
        std::string home; ///< "~", `$HOME`; empty: unknown
        std::string user; ///< `$USER`; empty: unknown
        /// `$0`, `$1`…: each its possible values (a script's `$0` is its link and where it leads).
        std::vector<std::vector<std::string>> positional{};
        /// Variables the scripts set, each its possible values; none: only `$HOME` and `$USER`.
        const std::map<std::string, std::vector<std::string>, std::less<>>* variables = nullptr;
        /// The text the words come from, for their substitutions; none: a mark is unknown.
        const ShellText* text = nullptr;
        /// When given, counts each character read, those of substitutions and defaults included:
        /// the work of the readings.
        size_t* work = nullptr;
    };

    /// The readings of `word`, at least one, at most `maximumReadings`, none longer than
    /// `maximumLength` bytes (a longer one is cut at `unknown`).
    [[nodiscard]] static std::vector<std::string> of(std::string_view word, const Scope& scope);
};

} // namespace pelx
