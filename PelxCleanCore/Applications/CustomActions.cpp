/*
 * Extracts command strings by plain text search for a fixed pair of tags, without building an XML
 * tree. Each slice between the tags goes through `decoded`, which replaces references in one pass
 * and asks `encoded` for the bytes of numeric ones. An empty string from `encoded` means there is
 * no such character, and `decoded` then leaves the reference as it stands. No state is kept
 * between calls.
 */
#include "Applications/CustomActions.h"

#include <charconv>
#include <cstdint>

namespace pelx::CustomActions {
namespace {

/// The UTF-8 bytes of the character `code`; nothing past Unicode's range.
std::string encoded(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

/// `text` with XML's references read; one it does not know kept as written.
std::string decoded(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        const size_t end = text[at] == '&' ? text.find(';', at) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += text[at];
            continue;
        }
        const std::string_view name = text.substr(at + 1, end - at - 1);
        std::string value;
        if (name == "amp") {
            value = "&";
        } else if (name == "lt") {
            value = "<";
        } else if (name == "gt") {
            value = ">";
        } else if (name == "quot") {
            value = "\"";
        } else if (name == "apos") {
            value = "'";
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t code = 0;
            const auto [ptr, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The whole of `digits` must parse, so "&#38x;" is refused, as are an overflowing
            // number and zero, which would put a NUL in the command.
            if (error == std::errc() && ptr == digits.data() + digits.size() && !digits.empty() && code > 0)
                value = encoded(code);
        }
        // Only the "&" is copied, so a reference starting before the same ";" is still read:
        // "&x&amp;" gives "&x&".
        if (value.empty()) {
            out += text[at];
            continue;
        }
        out += value;
        // The loop's increment steps past the ";". Replaced text is not scanned again: "&amp;lt;"
        // gives "&lt;", not "<".
        at = end;
    }
    return out;
}

} // namespace

std::vector<std::string> commands(std::string_view xml) {
    static constexpr std::string_view open = "<command>";
    static constexpr std::string_view close = "</command>";
    std::vector<std::string> found;
    for (size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at)) {
        at += open.size();
        const size_t end = xml.find(close, at);
        // Decoding comes after the cut, so an escaped "&lt;/command&gt;" cannot end the element.
        found.push_back(decoded(xml.substr(at, end == std::string_view::npos ? end : end - at)));
        if (end == std::string_view::npos) break;
        at = end + close.size();
    }
    return found;
}

} // namespace pelx::CustomActions
