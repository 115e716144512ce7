#pragma once

#include <optional>
#include <string>

namespace pelx::test {

/// Makes a private folder and points HOME, the XDG folders and TMPDIR into it (and the locale
/// at en_US), so that no test reaches the real home, Trash, settings or history. Call first
/// thing in a test program's main; remove the returned folder with `removeTree` at the end.
/// Nothing when the folder cannot be made.
[[nodiscard]] std::optional<std::string> enterSandboxHome();

} // namespace pelx::test
