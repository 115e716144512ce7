#pragma once

class QWidget;

namespace pelx::WindowCommands {

/// Adds to `dialog` the actions of `window` whose shortcut is application-wide (Quit): a dialog
/// modal to the window blocks the window's own shortcuts, and an action's shortcut works in
/// every window it was added to. Nothing when `window` is null. Main thread.
void shareWith(QWidget& dialog, const QWidget* window);

} // namespace pelx::WindowCommands
