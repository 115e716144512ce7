#pragma once

#include <span>
#include <string>
#include <string_view>

#include "StorageAccounting/Localizer.h"

namespace pelx {

/// Fills the placeholders of a printf-style `pattern`: "%@" takes a text, "%d" and "%lld" an
/// integer, written with the digit grouping of `Localizer::locale()` as every count shown is
/// (`ByteFormat::count`: "19,998"; "19 998" in French). Any argument is written in its own form,
/// so a mismatch never misreads memory. "%%" gives "%", and "%N$@", "%N$d", "%N$lld" take the
/// N-th argument. A placeholder without a matching argument, and any other "%" sequence, is
/// copied unchanged. Table texts are never handed to the C library's printf. No state of its
/// own; callable from any thread.
[[nodiscard]] std::string formatText(std::string_view pattern, std::span<const TextArgument> arguments);

} // namespace pelx
