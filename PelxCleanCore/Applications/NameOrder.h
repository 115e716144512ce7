#pragma once

#include <string_view>

namespace pelx::NameOrder {

/// Case-insensitive comparison under the collation of `Localizer::locale()` (accents still count):
/// true only when `a` sorts strictly before `b`. Callable from any thread.
[[nodiscard]] bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b);

} // namespace pelx::NameOrder
