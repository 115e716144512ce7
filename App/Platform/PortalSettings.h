#pragma once

#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <optional>

#include "Platform/DesktopSettings.h"

namespace pelx {

/// The desktop settings read from the freedesktop settings portal over the session bus
/// (org.freedesktop.portal.Settings.Read): "color-scheme" in org.freedesktop.appearance
/// (1 prefers dark, 2 prefers light, 0 no preference) and "enable-animations" in
/// org.gnome.desktop.interface. Each read waits at most `timeoutMs` for the portal, so a
/// desktop without one costs one short wait, never a hang. The portal's SettingChanged signal
/// is followed for as long as this object lives: a colour-scheme change is kept (later reads
/// answer from it without asking the bus) and announced. Main thread.
class PortalSettings final : public DesktopSettings {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 300;

    PortalSettings();

    [[nodiscard]] std::optional<ColorScheme> colorScheme() override;
    [[nodiscard]] std::optional<bool> animationsEnabled() override;

    /// The portal's colour-scheme value read as a scheme.
    [[nodiscard]] static std::optional<ColorScheme> schemeFromPortal(uint32_t value);

public slots:
    /// One SettingChanged signal of the portal.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    /// The scheme the portal last announced; unset until it announces one.
    std::optional<std::optional<ColorScheme>> announced_;

    [[nodiscard]] static std::optional<QVariant> read(const QString& group, const QString& key);
};

} // namespace pelx
