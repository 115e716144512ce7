#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "Platform/DesktopSettings.h"

namespace pelx {

/// The desktop settings read from the freedesktop settings portal over the session bus
/// (org.freedesktop.portal.Settings.Read): "color-scheme" in org.freedesktop.appearance
/// (1 prefers dark, 2 prefers light, 0 no preference) and "enable-animations" in
/// org.gnome.desktop.interface. Each read waits at most `timeoutMs` for the portal, so a
/// desktop without one costs one short wait, never a hang. Main thread.
class PortalSettings final : public DesktopSettings {
public:
    static constexpr int timeoutMs = 300;

    [[nodiscard]] std::optional<ColorScheme> colorScheme() override;
    [[nodiscard]] std::optional<bool> animationsEnabled() override;

    /// The portal's colour-scheme value read as a scheme.
    [[nodiscard]] static std::optional<ColorScheme> schemeFromPortal(uint32_t value);

private:
    [[nodiscard]] static std::optional<QVariant> read(const QString& group, const QString& key);
};

} // namespace pelx
