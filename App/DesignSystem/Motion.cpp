/*
 * Keeps one process-wide answer to whether views animate, stored by either setter or by the first
 * query, which asks the desktop and then returns what was stored.
 */
#include "DesignSystem/Motion.h"

#include <optional>

#include "Platform/PortalSettings.h"

namespace pelx::Motion {

namespace {

std::optional<bool>& answer() {
    static std::optional<bool> wanted;
    return wanted;
}

} // namespace

bool animationsWanted() {
    if (!answer()) {
        PortalSettings desktop;
        setAnimationsWanted(desktop);
    }
    return *answer();
}

void setAnimationsWanted(DesktopSettings& desktop) { answer() = pelx::animationsWanted(desktop); }

void setAnimationsWanted(bool wanted) { answer() = wanted; }

} // namespace pelx::Motion
