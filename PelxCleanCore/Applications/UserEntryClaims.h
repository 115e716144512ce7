#pragma once

#include "Applications/ApplicationSources.h"
#include "Applications/InstalledInventory.h"

/// Desktop entries of the user's own folder that are not applications of their own but belong to
/// one: one row per application, however many entries start it.
namespace pelx::UserEntryClaims {

/// Settles each desktop entry row of the user's folder in `inventory.apps` (source
/// `desktopEntry`):
/// - named after an installed Flatpak's id or a Snap's desktop id ("<name>_<app>"): that
///   application's, so its row goes (the entry stays one of its associated files);
/// - starting a listed AppImage: the AppImage's, whose row takes the entry as its companion and
///   the entry's name;
/// - starting a program unpacked in `sources.home` (`HomePrograms`): the row stays, with the
///   program as its companion, or with its manager and the program as what it is measured on;
///   a folder not provably the program's own is only named (`programFolder`).
/// Reads the entries and a few statuses; any thread.
void apply(InstalledInventory& inventory, const ApplicationSources& sources);

} // namespace pelx::UserEntryClaims
