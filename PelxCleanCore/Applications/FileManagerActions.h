#pragma once

#include <string_view>
#include <vector>

#include "Platform/Applications/DesktopEntry.h"

/// The commands of a file manager's action written in the shared desktop format of file manager
/// actions (Caja-Actions' and others': "file-manager/actions/*.desktop"), as entries the desktop
/// entry reading reads (`EntryLaunches::of`). Pure; any thread.
namespace pelx::FileManagerActions {

/// One entry for each profile ("[X-Action-Profile <id>]") of the action in `text`: its `Exec=` as
/// the command and its `Path=` as the folder it starts in, with each `ShowIfTrue=` command (the
/// action's and the profile's, which the file manager runs to tell whether to show it) as one of
/// its actions. Every profile counts, listed in `Profiles=` or not, and an action that is not
/// `Enabled` too, since the user may turn it on. A menu ("Type=Menu") starts nothing. Keys and
/// values are read with the blanks around "=" dropped, as the format allows.
[[nodiscard]] std::vector<DesktopEntry> of(std::string_view text);

} // namespace pelx::FileManagerActions
