#pragma once

#include "Applications/StartingPlaceFiles.h"

/// The systemd user units that start programs of the home, read for `StartingPlaces` with their
/// commands as entries (`UnitCommands`). One batch's; not for use by two threads at once.
namespace pelx::UnitPlaces {

/// Reads into `files`: each unit in the user's unit folders (`ApplicationSources::unitFolders`);
/// then the units of `systemUnitFolders` (found by name as systemd finds them, a template
/// "a@.service" for its instance "a@b.service") that the user enables (a link in a "*.wants",
/// "*.requires" or "*.upholds" folder of theirs) or writes a drop-in for, whole; then, of those
/// enabled for every user (such a link in a system unit folder), the commands that name the home
/// or start in it. Each unit is read with its drop-ins ("*.conf") in every unit folder, in the
/// folders systemd reads for it: its type's ("service.d"), each dash prefix's of its name
/// ("a-.service.d" for "a-b.service"), its template's and its own; and with the assignments of
/// its environment files (`EnvironmentFile=`, a pattern in its last part matched; a relative one
/// names nothing). The drop-ins of a type's or a prefix's folder are also read on their own (the
/// system's only where they reach the home): they join units this reading does not read.
void read(StartingPlaceFiles& files);

} // namespace pelx::UnitPlaces
