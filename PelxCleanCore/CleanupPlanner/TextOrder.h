#pragma once

#include <string_view>

namespace pelx {

/// Text order of this system: Unicode scalar values compared one by one after canonical
/// composition (NFC); for ASCII this is byte order, upper case before lower case. Not
/// locale-aware. Texts equal after composition fall back to byte order, so the order is total.
/// Callable from any thread.
[[nodiscard]] bool textLess(std::string_view a, std::string_view b);

} // namespace pelx
