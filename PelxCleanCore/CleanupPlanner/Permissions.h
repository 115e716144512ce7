#pragma once

#include <string>
#include <vector>

/// Whether the process may read the user's protected data. Linux grants no such permission;
/// the probe answers false only where a confined (sandboxed) build is kept from the home trash
/// and the user's configuration and data folders.
namespace pelx::Permissions {

/// The three probes for `home`, in order: its home trash, its data folder taken as the
/// environment names it (`XdgFolders::candidates`: nothing is read, as a probe follows links
/// itself), "~/.config", "~/.local/share".
[[nodiscard]] std::vector<std::string> fullDiskAccessProbes(const std::string& home);

/// True when the first probe that exists opens; false at once when it is refused (EPERM,
/// EACCES), and false when no probe decides. A probe that does not exist, or fails to open for
/// any other reason, passes the question to the next. Opens follow a final symbolic link, never
/// block (O_NONBLOCK) and read nothing. Callable from any thread.
[[nodiscard]] bool hasFullDiskAccess(const std::string& home);
[[nodiscard]] bool hasFullDiskAccess(const std::vector<std::string>& probes);

/// The in-app help page about read permissions, opened by the app itself (nothing outside is
/// launched). Made once; callable from any thread.
[[nodiscard]] const std::string& fullDiskAccessSettingsURL();

} // namespace pelx::Permissions
