#pragma once

#include <string_view>

namespace pelx {

/// `text` without the spaces and tabs around it, and without the carriage returns at its end (a
/// line of a file written with CRLF line ends), as the line-based formats the core reads want it.
/// Pure; any thread.
[[nodiscard]] constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace pelx
