#pragma once

#include <string>
#include <string_view>

namespace pelx {

/// Whether an entry of the shared temporary folder may be proposed for removal. /tmp holds other
/// users' files and live session items (multiplexer and agent sockets keep old modification
/// times while in use), so only a regular file or folder owned by `ownerID` qualifies, that is
/// no session item by name (`isSessionItem`), and a folder only when it can be listed and holds
/// no socket, FIFO or device at its top level. Never follows a symbolic link. False when the
/// entry cannot be examined. Any thread.
[[nodiscard]] bool mayProposeTemporaryItem(const std::string& path, unsigned ownerID);

/// True for the names the desktop session and its services give their items in the temporary
/// folder: the X and ICE socket folders (".X11-unix", ".ICE-unix"…), X display locks
/// (".X0-lock"), systemd's private folders, the ssh, gpg, tmux, PulseAudio and D-Bus session
/// folders, Kerberos credential caches and Snap's private folder. They stay while the session
/// does and may keep old dates. Pure.
[[nodiscard]] bool isSessionItem(std::string_view name);

} // namespace pelx
