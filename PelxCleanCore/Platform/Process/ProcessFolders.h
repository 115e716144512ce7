#pragma once

#include <optional>
#include <string>

namespace pelx::platform {

/// The running process's home folder: $HOME when set and not empty, else `accountHome()`, else
/// "/". Any thread.
[[nodiscard]] std::string homeDirectory();

/// The home folder the password database gives the effective user; nothing when it has no entry
/// for that user. Any thread.
[[nodiscard]] std::optional<std::string> accountHome();

/// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME (as it is,
/// empty when unset) + "/.local/share". Any thread.
[[nodiscard]] std::string dataHome();

/// The running process's temporary folder: $TMPDIR when it is an absolute path, else "/tmp". Any thread.
[[nodiscard]] std::string temporaryDirectory();

} // namespace pelx::platform
