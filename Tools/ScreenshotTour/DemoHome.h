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

} // namespace pelx::DemoHome
