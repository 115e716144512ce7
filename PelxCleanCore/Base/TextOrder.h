#pragma once

#include <string>
#include <string_view>

namespace pelx {

/// Text order of this system: Unicode scalar values compared one by one after canonical
/// composition (NFC); for ASCII this is byte order, upper case before lower case. Not
/// locale-aware. Bytes that are not UTF-8 compare after repair (U+FFFD), and texts equal after
/// composition fall back to byte order, so the order is total. Any thread.
[[nodiscard]] bool textLess(std::string_view a, std::string_view b);

/// `text` in canonical composition (NFC) as UTF-8, invalid sequences repaired first; ASCII text
/// is returned as it is. Comparing these as bytes compares scalar values. Any thread.
[[nodiscard]] std::string composedText(std::string_view text);

} // namespace pelx
