#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Applications/ApplicationSources.h"
#include "Applications/EntryLaunches.h"
#include "Applications/InstalledApp.h"

/// Desktop entries of the user's own folder that are not applications of their own but belong to
/// one: one row per application, however many entries start it, and never a row lost to an
/// application that is not listed.
namespace pelx::UserEntryClaims {

/// What each desktop entry may start (`EntryLaunches`), by the entry's path: every entry read,
/// those that are no row (hidden ones, autostart entries, Desktop launchers) included, and a
/// folder of launchers that cannot be listed, by its path, as a launch that is `unknown`.
using Launches = std::map<std::string, EntryLaunches::Launch>;

/// First, a package row whose entry lies where Flatpak exports an installation's entries
/// ("<installation>/exports/share/applications") or snapd its Snaps' ("<snapd>/desktop/
/// applications") joins that Flatpak's or Snap's row. Then settles each row of `apps` that is a
/// desktop entry of the user's folder (source `desktopEntry`), listed ones first, first rule that
/// holds:
/// - starting an AppImage row (the program's real path is the AppImage's): the AppImage's; the
///   first such entry becomes its companion and gives it its name, any other joins its `entries`;
/// - starting a program unpacked in `sources.home` (`HomePrograms`, judged by the program's real
///   path against everything `launches` names), whatever the entry's name, unless it lies in the
///   user's Flatpak installation (a command it exports):
///   the row stays, with the program as its companion, or with its manager and the program as
///   what it is measured on; a folder not provably the program's own is only named
///   (`programFolder`), the program measured as `HomePrograms` sizes it (`sizePath`). A later
///   entry of the same program joins that row's `entries` when it starts no other program (one
///   running a sync after it stays a row of its own, naming the folder, never taking it). A
///   folder is judged against every entry, every link in the user's program folders ("~/bin",
///   "~/.local/bin", the search path's folders in the home) and what every other place that starts
///   programs may start (`StartingPlaces`: those folders' scripts, units, bus services, file
///   managers' actions), which only ever refuses a folder. A companion's row gets as `starters`
///   the entries the user owns in their applications folder, autostart folder and Desktop that
///   start the program alone, and the links they own there to its file or to its own
///   command-line script in its folder (`HomePrograms::runsOwnScript`; another user's, in a
///   shared folder, still counts against a folder, but is never taken);
/// - named after a Flatpak row's id, or a Snap row's desktop id ("<snap>_<file>", "<snap>+<key>_
///   <file>" for a parallel instance) that the Snap provides (meta/gui/<file>.desktop of its
///   revision): joins that row's `entries`;
/// - named after a package row's desktop id (a user's copy of the package's entry): the package
///   row takes the entry's name, whether it is listed, and the entry in its `entries`.
/// - hidden (`NoDisplay`) and starting the program a listed package row or an earlier listed row
///   starts (not a launcher of others): joins that row's `entries`.
/// A row that joins another goes, and the other is listed when the entry was. Anything else stays
/// a row of its own; one whose program lies outside the home is measured on that program
/// (`sizePath`) unless it is known to be missing, and never takes it. Reads a few statuses, those
/// of the AppImages and of programs outside the home through `places`; any thread. When given,
/// `startersLooked` counts the entries looked at for the rows' starters: a row's own, never all.
void apply(std::vector<InstalledApp>& apps, const Launches& launches, EntryLaunches& places,
           const ApplicationSources& sources, size_t* startersLooked = nullptr);

} // namespace pelx::UserEntryClaims
