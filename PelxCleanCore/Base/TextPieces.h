#pragma once

#include <string_view>
#include <vector>

namespace pelx {

/// The pieces of `text` between `separator` characters, empty pieces left out ("a::b:" gives
/// "a", "b"). Views into `text`. Pure.
[[nodiscard]] std::vector<std::string_view> textPieces(std::string_view text, char separator);

} // namespace pelx
