/*
 * Resolves a colour role for a scheme: values holds the light and dark pair, color picks one of
 * the two, and rgb unpacks it into channels.
 */
#include "DesignSystem/Tokens.h"

namespace pelx::Tokens {

TokenValues values(Token token) {
    switch (token) {
    case Token::canvas:
        return {0xF4F5FA, 0x0A0D18};
    case Token::surface:
        return {0xFFFFFF, 0x141828};
    case Token::surfaceRaised:
        return {0xFFFFFF, 0x1B2034};
    case Token::hairline:
        return {0xE3E6EF, 0x262C44};
    case Token::textSecondary:
        return {0x5A6072, 0x9AA2B8};
    case Token::textTertiary:
        return {0x8A90A2, 0x6B738C};
    case Token::accent:
        return {0x0A9E96, 0x2DD4BF};
    case Token::accentSecondary:
        return {0x5B5BF0, 0x8484FF};
    case Token::low:
        return {0x16A34A, 0x4ADE80};
    case Token::review:
        return {0xD97706, 0xFBBF24};
    case Token::high:
        return {0xDC2626, 0xF87171};
    }
    return {0, 0};
}

QColor color(Token token, ColorScheme scheme) {
    const TokenValues pair = values(token);
    return rgb(scheme == ColorScheme::dark ? pair.dark : pair.light);
}

// Red is bits 16 to 23, green 8 to 15, blue 0 to 7: 0x0A9E96 gives 10, 158, 150. Higher bits are
// masked off, so they never become an alpha.
QColor rgb(uint32_t value) {
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

} // namespace pelx::Tokens
