#pragma once

#include <string>

#include "CleanupPlanner/CleanupItem.h"
#include "Support/FileChecks.h"

namespace pelx::test {

/// A cleanup item for the entry at `path`, measured from its own status (`measured`).
inline CleanupItem itemAt(const std::string& path, CleanupCategory category = CleanupCategory::appCache) {
    CleanupItem item;
    item.path = path;
    item.category = category;
    item.measurement = measured(path);
    return item;
}

} // namespace pelx::test
