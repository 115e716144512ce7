#pragma once

#include <optional>
#include <string>

namespace pelx::platform {

// Every folder of a home derives from the one home folder resolved here, so a missing $HOME
// never yields a data folder at "/.local/share". The XDG base folders of a home are
// `XdgFolders::of(home)` (XdgFolders.h), its user folders `UserFolders::of(home)` (UserFolders.h).

/// The running process's home folder: $HOME when set and not empty, else `accountHome()`, else
/// "/"; without trailing "/". Any thread.
[[nodiscard]] std::string homeDirectory();

/// The home folder the password database gives the effective user; nothing when it has no entry
/// for that user. Any thread.
[[nodiscard]] std::optional<std::string> accountHome();

/// The process's own data folder: `dataHomeOf(homeDirectory())`. Any thread.
[[nodiscard]] std::string dataHome();

/// The data folder of `home` (`XdgFolders::of(home).data`). Any thread.
[[nodiscard]] std::string dataHomeOf(const std::string& home);

/// The settings folder of `home` (`XdgFolders::of(home).config`). Any thread.
[[nodiscard]] std::string configHomeOf(const std::string& home);

/// The running process's temporary folder: $TMPDIR when it is an absolute path that, as written
/// and with its links followed, is neither the process's home nor above it, neither is nor holds
/// one of the home's base or user folders, and lies inside no user folder (its old items would
/// otherwise be the user's documents); else "/tmp". Without trailing "/". Follows links as
/// `XdgFolders::of` does, never waiting on a network mount that does not answer; any thread.
[[nodiscard]] std::string temporaryDirectory();

} // namespace pelx::platform
