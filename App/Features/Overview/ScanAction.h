#pragma once

#include <string>

namespace pelx {

class AppModel;

/// Starts a scan of `path` and shows the storage map (the section is assigned only when it
/// differs). Main thread.
void scanAndShowMap(AppModel& model, const std::string& path);

} // namespace pelx
