#include "DesignSystem/ControlColors.h"

#include "DesignSystem/Contrast.h"

#include <array>

namespace pelx::ControlColors {

namespace {

constexpr double hoveredShare = 0.08;
constexpr double pressedShare = 0.16;
constexpr double softSelectionAlpha = 0.18;

QColor token(Token t, ColorScheme scheme) { return Tokens::color(t, scheme); }

/// Every background a control sits on.
std::array<QColor, 3> grounds(ColorScheme scheme) {
    return {token(Token::canvas, scheme), token(Token::surface, scheme), token(Token::surfaceRaised, scheme)};
}

} // namespace

QColor text(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? Tokens::rgb(0xF2F4F8) : Tokens::rgb(0x141722);
}

Filled filled(Token tint, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    // White on the light scheme's surface; the canvas's near black on the dark scheme's.
    const QColor onFill = token(dark ? Token::canvas : Token::surface, scheme);
    const std::array<QColor, 1> against{onFill};
    return {Contrast::reaching(token(tint, scheme), dark ? QColor(Qt::white) : QColor(Qt::black), against,
                               Contrast::text),
            onFill};
}

QColor boundary(ColorScheme scheme) {
    return Contrast::reaching(token(Token::textTertiary, scheme), text(scheme), grounds(scheme),
                              Contrast::boundary);
}

QColor placeholder(ColorScheme scheme) {
    return Contrast::reaching(token(Token::textTertiary, scheme), text(scheme), grounds(scheme),
                              Contrast::text);
}

QColor engaged(const QColor& fill, const QColor& toward, Press press) {
    const double share = press == Press::pressed ? pressedShare : press == Press::hovered ? hoveredShare : 0;
    return Contrast::mix(fill, toward, share);
}

QColor face(const QPalette& palette, Press press, bool highlighted) {
    return engaged(palette.color(highlighted ? QPalette::Highlight : QPalette::Button),
                   palette.color(QPalette::ButtonText), press);
}

QColor softSelection(const QPalette& palette) {
    QColor tint = palette.color(QPalette::Highlight);
    tint.setAlphaF(softSelectionAlpha);
    return tint;
}

QColor selectedRow(ColorScheme scheme) {
    return Contrast::mix(token(Token::surface, scheme), filled(Token::accent, scheme).fill,
                         softSelectionAlpha);
}

QColor onSelectedRow(Token t, ColorScheme scheme) {
    const std::array<QColor, 1> ground{selectedRow(scheme)};
    return Contrast::reaching(token(t, scheme), text(scheme), ground, Contrast::text);
}

} // namespace pelx::ControlColors
