#pragma once

namespace pelx {

/// Registers, once, how assistive technology sees the shared components: section titles as
/// one header, tiles as one combined element, checkboxes as toggles with "Selected" or "Not
/// selected" as value, symbols, icons, thumbnails and bars hidden. Components call it when
/// built. Main thread.
void installComponentAccessibility();

} // namespace pelx
