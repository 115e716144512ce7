#pragma once

#include <string>

#include "Applications/WordExpansion.h"
#include "Platform/Volumes/PlaceResolver.h"

/// The variables a desktop session gives every program it starts, read from the files that set
/// them at login, never run. Any thread.
namespace pelx::SessionVariables {

/// `inherited` (this program's own environment, which the session gave it), with what the
/// session's startup files set over it, each variable with every value it may have: each
/// `*.conf` of `configHome`/environment.d in name order (systemd's `KEY=VALUE` lines, `$NAME` and
/// `${NAME:-default}` expanded, quotes removed), then `home`/.profile as sh reads it: its plain
/// assignments and `export`s, each value expanded against what is set before it
/// (`WordExpansion`), a variable counting once exported (by `export`, or already in the
/// environment). A value that cannot be told (a substitution) stands as `WordExpansion::anything`
/// past its start. Files past 64 KiB, unreadable or on a mount that does not answer (asked through
/// `places`) add nothing; nothing else a file does (`.`, functions, conditions) is followed: an
/// assignment under a condition counts as a possible value. Reads the disk: off the main thread.
[[nodiscard]] WordExpansion::Variables of(const std::string& home, const std::string& configHome,
                                          WordExpansion::Variables inherited,
                                          platform::PlaceResolver& places);

/// This process's environment, each variable its one value.
[[nodiscard]] WordExpansion::Variables ofThisProcess();

} // namespace pelx::SessionVariables
