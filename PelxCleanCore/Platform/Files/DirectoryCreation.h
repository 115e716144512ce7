#pragma once

#include <string>
#include <sys/types.h>

namespace pelx {

/// Creates `path` and every missing folder above it with `mode` (the umask applies). An existing
/// folder is fine; an existing non-folder is ENOTDIR. Returns 0, or the errno of the first step
/// that failed (folders made before it stay).
[[nodiscard]] int createDirectories(const std::string& path, mode_t mode);

} // namespace pelx
