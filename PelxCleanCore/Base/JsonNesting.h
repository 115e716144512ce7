#pragma once

#include <cstddef>
#include <string_view>

namespace pelx {

/// True when no array or object in the JSON text `text` lies deeper than `limit` levels (the
/// outermost is level 1); brackets inside strings do not count. Looks at the brackets only, so
/// it may run before a parse: copying, comparing or writing a parsed value recurses once a
/// level, and a line of a file from outside nested 80,000 levels deep overflows the stack.
/// Pure; any thread.
[[nodiscard]] bool jsonNestingWithin(std::string_view text, size_t limit);

} // namespace pelx
