#pragma once

#include <string>
#include <vector>

#include "Applications/ApplicationSources.h"
#include "Applications/EntryLaunches.h"

/// The places besides the desktop entries that start programs of the home: the user's program
/// folders, systemd units, the session bus's services and the file managers' actions. Each
/// command is read as an entry's is (`EntryLaunches::of`: scripts, the text for the net, unknown),
/// only to tell whose a home folder is: none is a row, a starter or a name of a program's data.
namespace pelx::StartingPlaces {

/// The user's program folders: "~/bin", "~/.local/bin" and every folder of the search path in
/// one of `homes` (the home as written and where it leads), tidied, in that order.
[[nodiscard]] std::vector<std::string> programFolders(const ApplicationSources& sources,
                                                      const std::vector<std::string>& homes);

/// What the places of `sources` may start (`read`).
struct Started {
    /// The links directly in the program folders, each as what it may start with no entry: the
    /// link and where it leads; one leading to a file in a program folder of the home read as a
    /// shell runs it (`EntryLaunches::of`), what its script starts included. A link whose place
    /// cannot be told stands as a launch that is `unknown`.
    std::vector<EntryLaunches::Launch> links;
    /// What every other place may start:
    /// - each executable file, or link to one, directly in the program folders but the links of
    ///   `links` read as a shell runs them; one lying in a program folder of the home (a program's
    ///   own "bin" on the search path) only when it names another program folder of the home or
    ///   cannot be read: the rest are that program's own;
    /// - each command of the user's systemd units, and of the system's units the user enables or
    ///   changes, or that are enabled for every user and reach the home (`UnitPlaces`);
    /// - each executable file, or link to one, in `environmentGeneratorFolders`: a script is read,
    ///   a binary starts nothing of the home;
    /// - the `Exec=` of each "*.service" file of `busServiceFolders` ("[D-BUS Service]");
    /// - each action of the service menus ("*.desktop") in `serviceMenuFolders`;
    /// - the `Exec=` of each "*.nemo_action" file of `fileManagerActionFolders` ("[Nemo Action]"),
    ///   a command written "<script …>" running the script in that folder;
    /// - each profile's command of the "*.desktop" actions of `desktopActionFolders`
    ///   (`FileManagerActions`);
    /// - each executable file, or link to one, in `fileManagerScriptFolders` and their subfolders;
    /// - each command of `customActions` (`CustomActions`);
    /// - each of `sessionScripts` and each file directly in `sessionScriptFolders`, read as shell
    ///   text whatever its mode, as the session runs or sources them.
    std::vector<EntryLaunches::Launch> elsewhere;
};

/// What every place of `sources` may start, read with `reading` (its places, listings and
/// scripts shared with the entries'), each program folder listed and each link in it read once.
/// Each launch names the file it was read from (`Launch::from`: the link or script, the unit, the
/// service or action file), so that what could not be read is named to the user. A folder or file
/// that cannot be read, or is on a mount that does not answer, is never waited on: it stands as a
/// launch that is `unknown`, named by its own path. A missing one adds nothing. Any thread, with a
/// `reading` of its own.
[[nodiscard]] Started read(const ApplicationSources& sources, EntryLaunches& reading,
                           const std::vector<std::string>& homes);

} // namespace pelx::StartingPlaces
