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

/// One entry for each command of every `Exec…=` line of `text` (any section, a drop-in's lines
/// appended), in file order: the line's prefixes ("-", "@", ":", "+", "!") stripped (with "@" the
/// second word is the name the program is given, read as any other); its words split and unescaped
/// as systemd splits them, commands separated by a lone ";"; "%h", "%u", "%U" and "%%" replaced, any other
/// specifier kept as written. `Environment=` and `ExecSearchPath=` come before each command as
/// `env` assignments (`PATH=`), and `WorkingDirectory=` (its "-" stripped, "~" the home) is its
/// `Path=`. A line continued with a backslash is one line.
[[nodiscard]] std::vector<DesktopEntry> of(std::string_view text, const User& user);

} // namespace pelx::UnitCommands
