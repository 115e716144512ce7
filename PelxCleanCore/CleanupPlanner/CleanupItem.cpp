/*
 * Takes an item's name from its path at each call.
 */
#include "CleanupPlanner/CleanupItem.h"

#include "Platform/Files/PathComponents.h"

namespace pelx {

std::string CleanupItem::name() const { return lastPathComponent(path); }

} // namespace pelx
