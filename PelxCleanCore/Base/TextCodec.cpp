#include "Base/TextCodec.h"

#include <cstdint>
#include <utility>

namespace pelx::TextCodec {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int octalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

void appendHex(std::string& out, unsigned char byte, HexCase letters) {
    const char* digits = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

/// The byte the escape at the start of `text` stands for and the escape's length; nothing when
/// `text` does not start with a well-formed escape of `form`.
std::optional<std::pair<char, size_t>> escapeAt(std::string_view text, Escape form) {
    int radix = 16;
    size_t prefix = 1, digits = 2;
    if (form == Escape::backslashHex) {
        if (!text.starts_with("\\x")) return std::nullopt;
        prefix = 2;
    } else if (form == Escape::backslashOctal) {
        radix = 8;
        digits = 3;
    }
    if (text.size() < prefix + digits) return std::nullopt;
    int value = 0;
    for (size_t i = prefix; i < prefix + digits; ++i) {
        const int digit = radix == 16 ? hexValue(text[i]) : octalValue(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * radix + digit;
    }
    // Octal escapes above \377 do not name a byte.
    if (value > 0xFF) return std::nullopt;
    return std::pair{static_cast<char>(value), prefix + digits};
}

/// The scalar value of the character reference "&#…;" whose digits (after "#") are `digits`;
/// nothing when they are not all decimal digits, or "x" and hex digits, or name no character.
std::optional<char32_t> characterReference(std::string_view digits) {
    const bool hex = digits.starts_with('x') || digits.starts_with('X');
    if (hex) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint32_t code = 0;
    for (const char c : digits) {
        const int digit = hex ? hexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        if (code > 0x10FFFF) return std::nullopt; // also stops before the value can overflow
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return code;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const int continuation = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    static constexpr unsigned char lead[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(lead[continuation] | (code >> (6 * continuation)));
    for (int i = continuation - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((code >> (6 * i)) & 0x3F));
}

/// The text the reference "&<name>;" stands for; nothing when it is malformed.
std::optional<std::string> xmlReference(std::string_view name) {
    static constexpr std::pair<std::string_view, char> predefined[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : predefined)
        if (name == entity) return std::string(1, character);
    if (!name.starts_with('#')) return std::nullopt;
    const std::optional<char32_t> code = characterReference(name.substr(1));
    if (!code) return std::nullopt;
    std::string out;
    appendUtf8(out, *code);
    return out;
}

} // namespace

std::string hexEncoded(std::string_view bytes, HexCase letters) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) appendHex(out, static_cast<unsigned char>(c), letters);
    return out;
}

std::optional<std::string> hexDecoded(std::string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexValue(digits[i]), low = hexValue(digits[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string percentEncoded(std::string_view bytes, bool (*keep)(unsigned char)) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            out += c;
        } else {
            out += '%';
            appendHex(out, byte, HexCase::upper);
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view text, Escape escape, BadEscape onBad) {
    const char opening = escape == Escape::percent ? '%' : '\\';
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != opening) {
            out += text[i];
            continue;
        }
        const auto decoded = escapeAt(text.substr(i), escape);
        if (decoded) {
            out += decoded->first;
            i += decoded->second - 1;
        } else if (onBad == BadEscape::refuse) {
            return std::nullopt;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> xmlUnescaped(std::string_view text, BadEscape onBad) {
    std::string out;
    out.reserve(text.size());
    // "&#x10FFFF;" is the longest reference but for needless leading zeros; one longer than this
    // is read as malformed, so that each "&" looks at a few bytes only, whatever the text.
    constexpr size_t longestReference = 16;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::string_view reference = text.substr(i, longestReference);
        const size_t semicolon = reference.find(';');
        const std::optional<std::string> decoded = semicolon == std::string_view::npos
                                                       ? std::nullopt
                                                       : xmlReference(reference.substr(1, semicolon - 1));
        if (decoded) {
            out += *decoded;
            i += semicolon;
        } else if (onBad == BadEscape::refuse) {
            return std::nullopt;
        } else {
            out += '&';
        }
    }
    return out;
}

} // namespace pelx::TextCodec
