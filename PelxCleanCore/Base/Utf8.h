#pragma once

#include <string>
#include <string_view>

namespace pelx {

/// `bytes` decoded as UTF-8 with every invalid sequence replaced by U+FFFD. For display only:
/// a repaired path can name a different file. Callable from any thread.
[[nodiscard]] std::string repairedUtf8(std::string_view bytes);

/// Full Unicode lower-casing of UTF-8 text (invalid sequences repaired first).
[[nodiscard]] std::string lowercased(std::string_view text);

/// True when `bytes` is well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

} // namespace pelx
