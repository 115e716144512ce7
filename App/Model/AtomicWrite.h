#pragma once

#include <string>
#include <string_view>

namespace pelx {

/// Writes `bytes` to `path` whole or not at all: into a new temporary file beside it (mode 0666
/// less the umask, or the permission bits of the regular file it replaces), flushed to disk,
/// then renamed over `path`. On failure the temporary file is
/// removed and whatever was at `path` stays untouched. Returns 0 or the errno of the step that
/// failed. Any thread.
[[nodiscard]] int writeAtomically(const std::string& path, std::string_view bytes);

} // namespace pelx
