/*
 * Fills a pattern in one left-to-right pass: plain bytes are copied, and a "%" goes to a small
 * parser that reports which argument is meant and how many bytes to skip. Filled-in arguments go
 * straight to the output and are not scanned again, so a "%" inside one stays plain text.
 */
#include "StorageAccounting/TextFormat.h"

#include <cctype>
#include <optional>

#include "StorageAccounting/ByteFormat.h"

namespace pelx {

namespace {

struct Placeholder {
    std::optional<size_t> position; // 1-based, for "%N$…"
    size_t length = 0;              // bytes of the placeholder, "%" included
};

// Recognises the placeholder starting at pattern[at] == '%', or nothing.
std::optional<Placeholder> parsePlaceholder(std::string_view pattern, size_t at) {
    size_t i = at + 1;
    Placeholder result;
    size_t digits = i;
    while (digits < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[digits]))) ++digits;
    // Digits count as a position when "$" follows. In "%5d" they are left in place, no conversion
    // matches at "5", and the sequence is rejected.
    if (digits > i && digits < pattern.size() && pattern[digits] == '$') {
        const auto number = std::stoull(std::string(pattern.substr(i, digits - i)));
        if (number == 0) return std::nullopt;
        result.position = number;
        i = digits + 1;
    }
    const std::string_view rest = pattern.substr(std::min(i, pattern.size()));
    for (std::string_view conversion : {"@", "lld", "d"}) {
        if (rest.starts_with(conversion)) {
            // For "%12$lld" at 0, `i` is 4 after the "$" and the conversion adds 3, giving a
            // length of 7.
            result.length = i + conversion.size() - at;
            return result;
        }
    }
    return std::nullopt;
}

} // namespace

std::string formatText(std::string_view pattern, std::span<const TextArgument> arguments) {
    std::string out;
    out.reserve(pattern.size() + 16 * arguments.size());
    size_t nextArgument = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const auto placeholder = parsePlaceholder(pattern, i);
        if (!placeholder) {
            out += c;
            ++i;
            continue;
        }
        // A numbered placeholder does not advance `nextArgument`: "%2$@ %@" takes the second
        // argument, then the first.
        const size_t index = placeholder->position ? *placeholder->position - 1 : nextArgument++;
        if (index >= arguments.size())
            out.append(pattern.substr(i, placeholder->length));
        else if (arguments[index].isText())
            out += arguments[index].text();
        else
            out += ByteFormat::count(std::stoll(arguments[index].text()));
        i += placeholder->length;
    }
    return out;
}

} // namespace pelx
