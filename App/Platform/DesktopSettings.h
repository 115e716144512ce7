#pragma once

#include <QObject>

#include <optional>

#include "Platform/ColorScheme.h"

namespace pelx {

/// What the desktop says about its look and motion. Each answer is absent when the desktop
/// does not give one. Main thread.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    /// The desktop's preferred colour scheme; absent when it prefers none or does not answer.
    [[nodiscard]] virtual std::optional<ColorScheme> colorScheme() = 0;
    /// Whether the desktop wants animations; absent when it does not answer.
    [[nodiscard]] virtual std::optional<bool> animationsEnabled() = 0;

signals:
    /// The desktop switched its colour scheme while the program runs; `colorScheme()` gives the new one.
    void colorSchemeChanged();
};

} // namespace pelx

namespace pelx {

/// Whether views animate: as the desktop says, and yes when it does not answer (Reduce Motion
/// is the desktop turning animations off).
[[nodiscard]] inline bool animationsWanted(DesktopSettings& desktop) {
    return desktop.animationsEnabled().value_or(true);
}

} // namespace pelx
