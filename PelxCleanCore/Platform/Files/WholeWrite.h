#pragma once

#include <string_view>

namespace pelx {

/// Writes all of `bytes` to the open descriptor `fd`, retrying after EINTR and short writes.
/// Returns 0, or the errno of the write that failed (EIO when the system wrote nothing without
/// saying why). What was written before a failure stays written. Any thread.
[[nodiscard]] int writeWhole(int fd, std::string_view bytes);

} // namespace pelx
