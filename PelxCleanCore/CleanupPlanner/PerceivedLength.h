#pragma once

#include <cstddef>
#include <string_view>

namespace pelx {

/// The number of user-perceived characters (extended grapheme clusters) of UTF-8 text, so a
/// decomposed "é" counts once. Invalid bytes count one each. Callable from any thread.
[[nodiscard]] size_t perceivedLength(std::string_view text);

} // namespace pelx
