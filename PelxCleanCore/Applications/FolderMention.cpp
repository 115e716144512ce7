#include "Applications/FolderMention.h"

#include <array>
#include <string>

namespace pelx::FolderMention {
namespace {

bool isAlphanumeric(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isNameLetter(unsigned char c) {
    return isAlphanumeric(c) || c >= 0x80 || c == '-' || c == '_' || c == '+' || c == '~' || c == '@';
}

/// True when the name goes on at `at`: a letter of a name, or a ".", "," or "%" before one ("alpha.bak",
/// not the full stop of "see ~/opt/alpha."; "%2F" is a "/").
bool goesOn(std::string_view text, size_t at) {
    if (at >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[at]);
    if (isNameLetter(c)) return true;
    if (c == '%' && text.substr(at + 1, 2).size() == 2 && text[at + 1] == '2' &&
        (text[at + 2] == 'F' || text[at + 2] == 'f'))
        return false;
    return (c == '.' || c == ',' || c == '%') && goesOn(text, at + 1);
}

/// True when the "/" at `at` starts a word: the path is written from the root.
bool startsAWord(std::string_view text, size_t at) {
    if (at == 0) return true;
    const char c = text[at - 1];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == ':' || c == ';' || c == '|' ||
           c == '&' || c == '(' || c == ',' || c == '<' || c == '>';
}

bool holds(std::string_view text, std::string_view needle) {
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        if (goesOn(text, at + needle.size())) continue;
        // "myopt/alpha" and ".opt/alpha" name other folders.
        if (at > 0 && (isNameLetter(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '.'))
            continue;
        if (at > 0 && text[at - 1] == '/' && startsAWord(text, at - 1)) continue;
        return true;
    }
    return false;
}

std::string percentEncoded(std::string_view path) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            std::string_view("-._~/").find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

std::string shellEscaped(std::string_view path) {
    std::string escaped;
    for (const char c : path) {
        if (std::string_view(" \t'\"\\$`()&;|<>*?[]{}!#").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

bool found(std::string_view text, std::string_view fromHome) {
    while (fromHome.ends_with('/')) fromHome.remove_suffix(1);
    if (fromHome.empty()) return false;
    const std::array<std::string, 3> spellings{std::string(fromHome), percentEncoded(fromHome),
                                               shellEscaped(fromHome)};
    for (size_t i = 0; i < spellings.size(); ++i)
        if ((i == 0 || spellings[i] != spellings[0]) && holds(text, spellings[i])) return true;
    return false;
}

std::optional<std::string_view> key(std::string_view fromHome) {
    while (fromHome.ends_with('/')) fromHome.remove_suffix(1);
    const std::string_view last = fromHome.substr(fromHome.rfind('/') + 1);
    size_t length = 0;
    while (length < last.size() && isAlphanumeric(static_cast<unsigned char>(last[length]))) ++length;
    // Percent-encoded or escaped, a letter or digit stays as it is, and the part starts after "/".
    if (length == 0) return std::nullopt;
    return last.substr(0, length);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (size_t at = 0; at < text.size();) {
        if (!isAlphanumeric(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && isAlphanumeric(static_cast<unsigned char>(text[end]))) ++end;
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

} // namespace pelx::FolderMention
