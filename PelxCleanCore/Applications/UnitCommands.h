#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Applications/DesktopEntry.h"

/// The commands a systemd unit starts, as entries the desktop entry reading reads
/// (`EntryLaunches::of`), so that a program a unit of the user runs counts as one an entry starts.
/// Pure; any thread.
namespace pelx::UnitCommands {

/// Whose unit it is: what its specifiers stand for.
struct User {
    std::string home; ///< "%h"
    std::string name; ///< "%u"
    std::string id;   ///< "%U"
};

/// What a unit is given besides its text.
struct Given {
    /// The instance of a template's unit ("b" of "a@b.service"), for "%i" and "%I"; empty: none,
    /// and they are kept as written.
    std::string instance{};
    /// The assignments ("NAME=value") its environment files give, in order (`environmentOf`).
    std::vector<std::string> environment{};
};

/// One entry for each command of every `Exec…=` line of `text` (any section, a drop-in's lines
/// appended), in file order: the line's prefixes ("-", "@", ":", "+", "!") stripped (with "@" the
/// second word is the name the program is given, read as any other); its words split and unescaped
/// as systemd splits them, commands separated by a lone ";"; "%h", "%u", "%U", "%i", "%I" and "%%"
/// replaced, any other specifier kept as written. `Environment=`, then what the environment files
/// give (systemd lets them override it), and `ExecSearchPath=` come before each command as `env`
/// assignments (`PATH=`), and `WorkingDirectory=` (its "-" stripped, "~" the home) is its `Path=`.
/// A line continued with a backslash is one line.
[[nodiscard]] std::vector<DesktopEntry> of(std::string_view text, const User& user, const Given& given = {});

/// A file `EnvironmentFile=` names.
struct EnvironmentFile {
    std::string path; ///< its specifiers replaced; may be a pattern
    bool optional;    ///< "-": a missing file is no error
};

/// The files the `EnvironmentFile=` lines of `text` name, in order; an empty value drops those
/// named before it, as systemd does.
[[nodiscard]] std::vector<EnvironmentFile> environmentFiles(std::string_view text, const User& user);

/// The assignments ("NAME=value") of an environment file, read as systemd reads it: one a line,
/// blank lines and those starting with "#" or ";" left out, and those with no "=" or an invalid
/// name; blanks around the name and the value dropped; a value quoted with "'" kept as written,
/// one quoted with '"' or bare read with a backslash keeping the next character (a backslash
/// before a newline continues the line), a quoted one spanning lines. An "export " before the name
/// is read past, leaning towards reading more.
[[nodiscard]] std::vector<std::string> environmentOf(std::string_view text);

} // namespace pelx::UnitCommands
