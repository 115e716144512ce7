#pragma once

namespace pelx {

class DesktopSettings;

/// Whether views animate (the desktop's Reduce Motion turned off). Read from the desktop once,
/// on first use, and kept for the run: asking again would wait on the desktop at every screen.
/// Main thread.
namespace Motion {

[[nodiscard]] bool animationsWanted();
/// Decides the answer from `desktop` (the program does so at start) or, for tests, outright.
void setAnimationsWanted(DesktopSettings& desktop);
void setAnimationsWanted(bool wanted);

} // namespace Motion

} // namespace pelx
