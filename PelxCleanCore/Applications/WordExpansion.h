#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Applications/ShellText.h"

namespace pelx {

/// What a shell may make of one word of a `ShellText`, leaning towards finding more: "~" at its
/// start, `$HOME`, `$USER`, `$PWD`, variables the script set, else the session's, else empty as
/// the shell makes an unset one; `${NAME:-default}` (the default where the value may be empty, a
/// variable the script sets keeping its value from before too), `$0`, `$1`…, braces where the
/// script's shell expands them (`{a,b}`), and the substitutions whose output can be told without
/// running anything (`dirname`, `basename`, `readlink -f`, `realpath`, `cd … && pwd`, `pwd`,
/// `echo`, `whoami`, `mktemp`, sed cutting a part out of an echoed word that names nothing). Globs
/// are left as written, for the caller to match against the folders. A part that no word of the
/// command names as a path (`$@`, `$?`, an argument the caller did not give, a mark that is not
/// `ShellText`'s) stands as `unknown`, so that no path with it is ever found; a part that may be
/// anything (any other substitution, a variable set as `anything`, a change of a value that is not
/// told, a reading past the caps) stands as `anything`, so that what is written before it still
/// tells where the word may lead. Pure but for `Scope::work`; any thread.
class WordExpansion {
public:
    /// Stands for a part of a word that names no path the reading is to follow.
    static constexpr char unknown = ShellText::unknown;
    /// Stands for a part of a word that may be anything: the word leads anywhere under what is
    /// written before it.
    static constexpr char anything = '\x04';
    /// At most this many readings of one word are kept, each at most `maximumLength` bytes: a
    /// word's cost stays bounded however its variables were built. A reading past the count
    /// joins the one it shares the longest start with (`keep`); a longer one is cut at `anything`.
    static constexpr size_t maximumReadings = 8;
    static constexpr size_t maximumLength = 8192;

    /// Variables and each of their possible values.
    using Variables = std::map<std::string, std::vector<std::string>, std::less<>>;

    /// What the words are read against.
    struct Scope {
        std::string home; ///< "~", `$HOME`; empty: unknown
        std::string user; ///< `$USER`; empty: unknown
        /// `$0`, `$1`…: each its possible values (a script's `$0` is its link and where it leads).
        std::vector<std::vector<std::string>> positional{};
        /// Variables the scripts set, each its possible values.
        const Variables* variables = nullptr;
        /// The text the words come from, for their substitutions; none: a mark is unknown.
        const ShellText* text = nullptr;
        /// When given, counts each character read, those of substitutions and defaults included:
        /// the work of the readings.
        size_t* work = nullptr;
        /// The variables the session gives every program (its environment, what its startup files
        /// export), read where the scripts set none.
        const Variables* session = nullptr;
        /// `$PWD`: the folder the command starts in; none or empty: anything.
        const std::string* folder = nullptr;
        /// The shell expands braces (bash, zsh; not sh or dash).
        bool braces = false;
    };

    /// The readings of `word`, at least one, at most `maximumReadings`, none longer than
    /// `maximumLength` bytes.
    [[nodiscard]] static std::vector<std::string> of(std::string_view word, const Scope& scope);

    /// The part of `reading` written before its first `anything`, or all of it.
    [[nodiscard]] static std::string_view fixedStart(std::string_view reading);

    /// Adds `value` to `values` unless there, keeping at most `maximumReadings`: past them it joins
    /// the one it shares the longest start with, as that start followed by `anything`.
    static void keep(std::vector<std::string>& values, std::string value);
};

} // namespace pelx
