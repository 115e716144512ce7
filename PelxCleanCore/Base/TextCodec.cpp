#include "Base/TextCodec.h"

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

} // namespace pelx::TextCodec
