#pragma once

#include <QColor>

#include <array>
#include <cstdint>

#include "Platform/ColorScheme.h"

namespace pelx {

/// The eleven named colours every view draws with, in declaration order. Views name a token
/// and resolve it at paint time (`Appearance::color`), never a literal colour for these roles.
enum class Token {
    canvas,
    surface,
    surfaceRaised,
    hairline,
    textSecondary,
    textTertiary,
    accent,
    accentSecondary,
    low,
    review,
    high,
};

inline constexpr std::array<Token, 11> allTokens{
    Token::canvas,        Token::surface,      Token::surfaceRaised, Token::hairline,
    Token::textSecondary, Token::textTertiary, Token::accent,        Token::accentSecondary,
    Token::low,           Token::review,       Token::high,
};

/// A token's two 24-bit sRGB values, 0xRRGGBB.
struct TokenValues {
    uint32_t light;
    uint32_t dark;
};

/// Constant data; any thread.
namespace Tokens {

[[nodiscard]] TokenValues values(Token token);
/// The dark value under the dark scheme, the light value otherwise; opaque sRGB.
[[nodiscard]] QColor color(Token token, ColorScheme scheme);
/// An opaque sRGB colour from 0xRRGGBB.
[[nodiscard]] QColor rgb(uint32_t value);

} // namespace Tokens

} // namespace pelx
