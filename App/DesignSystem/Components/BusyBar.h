#pragma once

#include <QProgressBar>
#include <QString>

namespace pelx {

/// A small indeterminate bar (48 × 6, no text) named `objectName`: shown where a part of a screen
/// waits for work in the background. Main thread.
[[nodiscard]] QProgressBar* makeBusyBar(const QString& objectName);

} // namespace pelx
