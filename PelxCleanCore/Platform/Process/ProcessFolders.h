#pragma once

#include <optional>
#include <string>

namespace pelx::platform {

// Folders read from the environment lose their trailing slashes here, once, so that every
// comparison of a home or data folder sees one spelling.

/// The running process's home folder: $HOME when set and not empty, else `accountHome()`, else
/// "/". Any thread.
[[nodiscard]] std::string homeDirectory();

/// The home folder the password database gives the effective user; nothing when it has no entry
/// for that user. Any thread.
[[nodiscard]] std::optional<std::string> accountHome();

/// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME (as it is,
/// empty when unset) + "/.local/share". Any thread.
[[nodiscard]] std::string dataHome();

/// The data folder of `home`: `dataHome()` when `home` is the process's own home (trailing
/// slashes aside), else "<home>/.local/share". Any thread.
[[nodiscard]] std::string dataHomeOf(const std::string& home);

/// The settings folder of `home`: $XDG_CONFIG_HOME when it is an absolute path and `home` is the
/// process's own home, else "<home>/.config". Any thread.
[[nodiscard]] std::string configHomeOf(const std::string& home);

/// The running process's temporary folder: $TMPDIR when it is an absolute path, else "/tmp". Any thread.
[[nodiscard]] std::string temporaryDirectory();

} // namespace pelx::platform
