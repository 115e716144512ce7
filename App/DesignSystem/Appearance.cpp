/*
 * Turns a chosen appearance and the desktop's scheme into one current scheme, and passes it on in
 * two ways: as the application palette for styled widgets and as `changed` for components that
 * paint with tokens. `follow` runs `resolve` and hands the outcome to `setScheme`, which gets its
 * colours from `palette`. The shared state is the `scheme_` of the one instance.
 */
#include "DesignSystem/Appearance.h"

#include <QApplication>

#include "DesignSystem/ControlColors.h"
#include "Platform/DesktopSettings.h"

namespace pelx {

Appearance& Appearance::shared() {
    static Appearance* instance = new Appearance; // lives as long as the process
    return *instance;
}

ColorScheme Appearance::resolve(const QString& choice, const std::optional<ColorScheme>& desktop) {
    if (choice == QLatin1String("light")) return ColorScheme::light;
    if (choice == QLatin1String("dark")) return ColorScheme::dark;
    return desktop.value_or(ColorScheme::light);
}

void Appearance::follow(const QString& choice, DesktopSettings& desktop) {
    // Must name the same two texts as `resolve`: a choice counted as explicit here but unknown
    // there would end as light without the desktop being asked.
    const bool explicitChoice = choice == QLatin1String("light") || choice == QLatin1String("dark");
    setScheme(resolve(choice, explicitChoice ? std::nullopt : desktop.colorScheme()));
}

void Appearance::setScheme(ColorScheme scheme) {
    // Runs before the equality check, so a first call for light still installs the palette
    // although `scheme_` already holds light. The cast skips this when no widget application
    // exists.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setPalette(palette(scheme));
    if (scheme == scheme_) return;
    // Stored before the signal, so that a slot calling `tokenColor` gets the new scheme.
    scheme_ = scheme;
    emit changed();
}

// Looks up colours by the argument rather than with `tokenColor`, because `setScheme` calls this
// while `scheme_` still holds the old scheme.
QPalette Appearance::palette(ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    const auto token = [scheme](Token t) { return Tokens::color(t, scheme); };
    const QColor text = ControlColors::text(scheme);
    const ControlColors::Filled selected = ControlColors::filled(Token::accent, scheme);

    QPalette result;
    result.setColor(QPalette::Window, token(Token::canvas));
    result.setColor(QPalette::Base, token(Token::surface));
    result.setColor(QPalette::AlternateBase, token(Token::surfaceRaised));
    result.setColor(QPalette::Button, token(Token::surfaceRaised));
    result.setColor(QPalette::WindowText, text);
    result.setColor(QPalette::Text, text);
    result.setColor(QPalette::ButtonText, text);
    result.setColor(QPalette::BrightText, token(Token::high));
    result.setColor(QPalette::PlaceholderText, ControlColors::placeholder(scheme));
    result.setColor(QPalette::Highlight, selected.fill);
    result.setColor(QPalette::HighlightedText, selected.text);
    result.setColor(QPalette::Link, token(Token::accent));
    result.setColor(QPalette::LinkVisited, token(Token::accentSecondary));
    result.setColor(QPalette::ToolTipBase, token(Token::surfaceRaised));
    result.setColor(QPalette::ToolTipText, text);
    result.setColor(QPalette::Mid, token(Token::hairline));
    result.setColor(QPalette::Midlight, token(Token::hairline));
    result.setColor(QPalette::Light, dark ? token(Token::surfaceRaised) : QColor(Qt::white));
    // The style outlines buttons, fields, boxes and scroll handles with the dark role.
    result.setColor(QPalette::Dark, ControlColors::boundary(scheme));
    result.setColor(QPalette::Shadow, dark ? QColor(Qt::black) : token(Token::textTertiary));
    // Must follow the general text colours: setting a role without a group writes it for the
    // disabled group too.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, token(Token::textTertiary));
    return result;
}

} // namespace pelx
