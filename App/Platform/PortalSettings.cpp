/*
 * Answers questions about the colour scheme and animations with a blocking Read call to the
 * portal, and follows the portal's change signal. Until the first colour-scheme signal arrives, a
 * scheme query asks the bus; after it the remembered scheme answers, while the animation setting
 * is asked for at every query. Reply and signal go through the same unwrapping and the same
 * number-to-scheme mapping, so both sources give one meaning to a value.
 */
#include "Platform/PortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace pelx {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

/// A portal value, unwrapped from the second variant older portals add.
QVariant unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<ColorScheme> schemeOf(const QVariant& value) {
    if (!value.canConvert<uint>()) return std::nullopt;
    return PortalSettings::schemeFromPortal(value.toUInt());
}

} // namespace

PortalSettings::PortalSettings() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != appearanceGroup || key != colorSchemeKey) return;
    const std::optional<ColorScheme> scheme = schemeOf(unwrapped(value.variant()));
    // The outer optional separates "nothing announced yet" from "announced as no preference". A
    // first signal carrying 0 is therefore stored and emitted, while a repeat of the same scheme
    // is dropped.
    if (announced_ && *announced_ == scheme) return;
    announced_ = scheme;
    emit colorSchemeChanged();
}

std::optional<QVariant> PortalSettings::read(const QString& group, const QString& key) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // A timeout or a missing portal comes back as an error message, not a reply; the test for
    // arguments must precede constFirst, which needs a non-empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return unwrapped(reply.arguments().constFirst());
}

std::optional<ColorScheme> PortalSettings::schemeFromPortal(uint32_t value) {
    if (value == 1) return ColorScheme::dark;
    if (value == 2) return ColorScheme::light;
    return std::nullopt;
}

std::optional<ColorScheme> PortalSettings::colorScheme() {
    if (announced_) return *announced_;
    const auto value = read(appearanceGroup, colorSchemeKey);
    return value ? schemeOf(*value) : std::nullopt;
}

std::optional<bool> PortalSettings::animationsEnabled() {
    const auto value =
        read(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    // No conversion here: a string or a number counts as no answer.
    if (!value || value->userType() != QMetaType::Bool) return std::nullopt;
    return value->toBool();
}

} // namespace pelx
