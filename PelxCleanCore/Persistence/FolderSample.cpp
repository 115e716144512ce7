#include "Persistence/FolderSample.h"

#include <array>
#include <charconv>

#include "Persistence/UnixTime.h"

namespace pelx {

std::string FolderSample::id() const {
    std::array<char, 400> digits{};
    // Fixed notation in its shortest round-trip form; a whole number gets ".0" like any float.
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), UnixTime::seconds(date),
                                   std::chars_format::fixed)
                         .ptr;
    std::string text(digits.data(), end);
    if (text.find('.') == std::string::npos) text += ".0";
    return path + text;
}

} // namespace pelx
