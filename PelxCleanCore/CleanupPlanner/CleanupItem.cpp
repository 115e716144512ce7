#include "CleanupPlanner/CleanupItem.h"

namespace pelx {

std::string CleanupItem::name() const {
    if (path.empty()) return {};
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    if (end == 1 && path[0] == '/') return "/";
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return path.substr(0, end);
    return path.substr(slash + 1, end - slash - 1);
}

} // namespace pelx
