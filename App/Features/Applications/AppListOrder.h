#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "Applications/InstalledApp.h"

/// What the installed-applications list shows of the model's applications. Pure; main thread
/// (the name order reads the current locale).
namespace pelx::AppListOrder {

/// The applications whose name or bundle identifier contains `search` (ignoring case; the text
/// is used exactly as typed, an empty one keeps everything), largest size on disk first when
/// `bySize` (an unmeasured application counts as 0) or by name ignoring case otherwise; equal
/// keys keep the order of `apps`.
[[nodiscard]] std::vector<InstalledApp> shown(const std::vector<InstalledApp>& apps, const QString& search,
                                              bool bySize);

/// The first application of `apps` whose path is `selected`, whatever the filter hides.
[[nodiscard]] std::optional<InstalledApp> selected(const std::vector<InstalledApp>& apps,
                                                   const std::optional<std::string>& selected);

} // namespace pelx::AppListOrder
