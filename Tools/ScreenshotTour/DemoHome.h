#pragma once

#include <optional>
#include <string>

#include "Model/LaunchOptions.h"

namespace pelx::DemoHome {

/// The file scripts/make-demo-home writes at the top of every home it makes.
inline constexpr const char* markerName = ".pelx-demo-home";

/// Why the tour must not run, or nothing when it may: `PelxHome` names a folder that holds the
/// marker as a regular file (not a link), and `homeVariable` (the process's HOME) is that same
/// folder, so the Trash and every analysis are the demo home's own. Any thread.
[[nodiscard]] std::optional<std::string> refusal(const LaunchOptions& launch, const char* homeVariable);

/// The value after the last "-PelxHome" of the command line, read before the application exists
/// (stored settings cannot name the home: they are read from a folder `confine` decides).
[[nodiscard]] std::optional<std::string> homeArgument(int argc, char** argv);

/// Points every XDG base folder (cache, config, data, state, runtime) and TMPDIR into `home`,
/// whatever the environment said, creating the folders that are missing (the runtime one private):
/// the tour empties caches and temporary items and keeps settings, history and Trash, and these
/// decide where all of that lies. XDG_DATA_DIRS and XDG_CONFIG_DIRS stay: read-only search paths
/// of the system (fonts, icons, desktop entries), from which nothing is ever removed. Changes the
/// process's environment: call before any thread exists. Why it could not, or nothing.
[[nodiscard]] std::optional<std::string> confine(const std::string& home);

} // namespace pelx::DemoHome
