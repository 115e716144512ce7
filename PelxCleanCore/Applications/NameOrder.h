#pragma once

#include <string_view>

namespace pelx::NameOrder {

/// Text order: Unicode scalar values compared one by one after canonical composition (NFC);
/// for ASCII this is byte order, so upper case sorts before lower case. Bytes that are not
/// UTF-8 compare after repair, and equal repairs fall back to byte order. Pure.
[[nodiscard]] bool textLess(std::string_view a, std::string_view b);

/// Case-insensitive comparison under the collation of `Localizer::locale()` (accents still count):
/// true only when `a` sorts strictly before `b`. Callable from any thread.
[[nodiscard]] bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b);

} // namespace pelx::NameOrder
