#pragma once

#include <QIcon>
#include <QString>

namespace pelx {

/// How the desktop knows the program: its icon, drawn for it and scalable to every size, and
/// the id of its desktop entry, which also names the icon in the desktop's icon theme and lets
/// a Wayland compositor match the windows to the entry. Main thread.
namespace AppIdentity {

/// The reverse-DNS id: the desktop entry is <id>.desktop and the themed icon <id>.
[[nodiscard]] QString desktopId();
/// The application icon.
[[nodiscard]] QIcon icon();
/// Gives every window the icon and the application its desktop entry's id. Call once the
/// application object exists.
void apply();

} // namespace AppIdentity

} // namespace pelx
