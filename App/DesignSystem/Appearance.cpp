#include "DesignSystem/Appearance.h"

#include <QApplication>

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
    const bool explicitChoice = choice == QLatin1String("light") || choice == QLatin1String("dark");
    setScheme(resolve(choice, explicitChoice ? std::nullopt : desktop.colorScheme()));
}

void Appearance::setScheme(ColorScheme scheme) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setPalette(palette(scheme));
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit changed();
}

QPalette Appearance::palette(ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    const auto token = [scheme](Token t) { return Tokens::color(t, scheme); };
    const QColor text = dark ? QColor(0xF2, 0xF4, 0xF8) : QColor(0x14, 0x17, 0x22);
    const QColor button = dark ? Tokens::rgb(0x1F2438) : Tokens::rgb(0xF7F8FB);

    QPalette result;
    result.setColor(QPalette::Window, token(Token::canvas));
    result.setColor(QPalette::Base, token(Token::surface));
    result.setColor(QPalette::AlternateBase, token(Token::surfaceRaised));
    result.setColor(QPalette::Button, button);
    result.setColor(QPalette::WindowText, text);
    result.setColor(QPalette::Text, text);
    result.setColor(QPalette::ButtonText, text);
    result.setColor(QPalette::BrightText, token(Token::high));
    result.setColor(QPalette::PlaceholderText, token(Token::textTertiary));
    result.setColor(QPalette::Highlight, token(Token::accent));
    result.setColor(QPalette::HighlightedText, dark ? Tokens::rgb(0x0A0D18) : QColor(Qt::white));
    result.setColor(QPalette::Link, token(Token::accent));
    result.setColor(QPalette::LinkVisited, token(Token::accentSecondary));
    result.setColor(QPalette::ToolTipBase, token(Token::surfaceRaised));
    result.setColor(QPalette::ToolTipText, text);
    result.setColor(QPalette::Mid, token(Token::hairline));
    result.setColor(QPalette::Midlight, token(Token::hairline));
    result.setColor(QPalette::Light, dark ? token(Token::surfaceRaised) : QColor(Qt::white));
    result.setColor(QPalette::Dark, token(Token::textTertiary));
    result.setColor(QPalette::Shadow, dark ? QColor(Qt::black) : Tokens::rgb(0x8A90A2));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, token(Token::textTertiary));
    return result;
}

} // namespace pelx
