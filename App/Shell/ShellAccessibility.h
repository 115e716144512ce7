#pragma once

namespace pelx {

/// Registers, once, how assistive technology sees the sidebar: each row a list item named by
/// its section's title, selectable, selected while it is the current section, with its badge
/// as value; the footer one element whose name sums up the startup volume, and so is each point
/// of the onboarding sheet. Main thread.
void installShellAccessibility();

} // namespace pelx
