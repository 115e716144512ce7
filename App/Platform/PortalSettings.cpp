#include "Platform/PortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace pelx {

std::optional<QVariant> PortalSettings::read(const QString& group, const QString& key) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // Read answers a variant that older portals wrap in a second variant.
    QVariant value = reply.arguments().constFirst();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<ColorScheme> PortalSettings::schemeFromPortal(uint32_t value) {
    if (value == 1) return ColorScheme::dark;
    if (value == 2) return ColorScheme::light;
    return std::nullopt;
}

std::optional<ColorScheme> PortalSettings::colorScheme() {
    const auto value = read(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    if (!value || !value->canConvert<uint>()) return std::nullopt;
    return schemeFromPortal(value->toUInt());
}

std::optional<bool> PortalSettings::animationsEnabled() {
    const auto value =
        read(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    if (!value || value->userType() != QMetaType::Bool) return std::nullopt;
    return value->toBool();
}

} // namespace pelx
