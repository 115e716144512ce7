#pragma once

#include <span>
#include <string>
#include <string_view>

#include "StorageAccounting/Localizer.h"

namespace pelx {

/// Fills the placeholders of a printf-style `pattern`: "%@" takes a text, "%d" and "%lld" an
/// integer (any argument is written in its own form, so a mismatch never misreads memory),
/// "%%" gives "%", and "%N$@", "%N$d", "%N$lld" take the N-th argument. A placeholder without
/// a matching argument, and any other "%" sequence, is copied unchanged. Table texts are never
/// handed to the C library's printf. Pure; callable from any thread.
[[nodiscard]] std::string formatText(std::string_view pattern, std::span<const TextArgument> arguments);

} // namespace pelx
