#pragma once

#include <string>
#include <string_view>

namespace pelx {

/// The sort key of a path in the system's text order: paths compare as Unicode text, scalar by
/// scalar after canonical composition (NFC), which for UTF-8 is byte order of the composed
/// form; plain ASCII is its own key. A path that is not valid UTF-8 keys by its raw bytes.
[[nodiscard]] std::string pathOrderKey(std::string_view path);

/// True when path `a` sorts before `b` in that order; equal keys fall back to the raw bytes, so
/// two distinct byte paths never compare equal. Callable from any thread.
[[nodiscard]] bool pathPrecedes(std::string_view a, std::string_view b);

} // namespace pelx
