#pragma once

#include <string>

namespace pelx::platform {

/// The running process's home folder: $HOME when set and not empty, else the password
/// database's entry for the effective user, else "/". Any thread.
[[nodiscard]] std::string homeDirectory();

/// The running process's temporary folder: $TMPDIR when it is an absolute path, else "/tmp". Any thread.
[[nodiscard]] std::string temporaryDirectory();

} // namespace pelx::platform
