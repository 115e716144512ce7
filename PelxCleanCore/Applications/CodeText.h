#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Applications/ScriptLanguage.h"

/// The parts of an interpreter's code that may name places: its string literals, read the way its
/// language quotes them, and whether it may build paths in the home. Its other words are no
/// commands and are not read. Pure; any thread.
namespace pelx::CodeText {

/// The string literals of `code` written in `language`, in order: quoted with the language's
/// quotes ('…', "…", `…`; Python's triple quotes, Lua's long brackets), a backslash keeping the
/// next character, the bodies of here-documents (Perl, Ruby, PHP: a bare end word in capitals)
/// and Perl's glob operator's pattern ("<~/dir/*>").
/// Comments (`#`, `//`, `/* */`, `--`), Perl's POD and Ruby's `=begin` blocks are skipped, and
/// nothing past `__END__` or `__DATA__` is code. A quote left open runs to the end of its line
/// where the language ends it there, else to the end. In time linear in the code's length.
[[nodiscard]] std::vector<std::string> strings(std::string_view code, ScriptLanguage language);

/// The string literals of code, with which of them it matches as patterns against the disk.
struct Literals {
    std::vector<std::string> strings; ///< as `strings` gives them
    /// For each of `strings`: whether it is given to a call that matches it as the shell matches a
    /// pattern (Python's `glob.glob`, `glob.iglob`, `Path.rglob`; Perl's `glob`, `bsd_glob`, `<…>`;
    /// Ruby's `Dir.glob`, `Dir[…]`; PHP's `glob`; Node's `globSync`), with or without brackets
    /// (`glob "…"`), however deep in its arguments (`glob.glob(os.path.expanduser("…"))`). A string
    /// `rglob` is given is matched at any depth: it is read as "**/" and the string. Perl's `<…>`
    /// gives one string for each pattern among its blanks.
    std::vector<bool> globbed;
};

/// The string literals of `code` as `strings` reads them, each told globbed or not.
[[nodiscard]] Literals literals(std::string_view code, ScriptLanguage language);

/// True when `code` (whose string literals are `strings`) may reach the home: a string starting
/// with "~", "~/" anywhere, or a word asking for it (`HOME`, `expanduser`, `homedir`,
/// `getpwuid`, `Path.home()`...).
[[nodiscard]] bool reachesHome(std::string_view code, const std::vector<std::string>& strings);

/// True when `code` in `language` may read a "~" at the start of a string as the home: it asks for
/// that (`expanduser`, `expand_path`, Perl's `glob`), hands strings to a shell (`system`, `popen`,
/// `exec`, `shell=True`, a backquoted command...), or is Tcl's, whose file commands read "~".
[[nodiscard]] bool expandsTilde(std::string_view code, ScriptLanguage language);

} // namespace pelx::CodeText
