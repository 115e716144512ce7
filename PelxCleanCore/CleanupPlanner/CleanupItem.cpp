#include "CleanupPlanner/CleanupItem.h"

#include "CleanupPlanner/PathText.h"

namespace pelx {

std::string CleanupItem::name() const { return lastPathComponent(path); }

} // namespace pelx
