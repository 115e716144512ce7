#pragma once

#include <string>

namespace pelx {

/// True when the process can create a file in `folder` now, judged by the kernel for the user
/// the process runs as (a read-only mount, folder permissions, a missing folder). The probe is an
/// unnamed file that is never linked into the folder, so nothing is left behind, not even after a
/// crash. It may block as long as the folder's file system takes to answer. Any thread.
[[nodiscard]] bool canCreateFileIn(const std::string& folder);

} // namespace pelx
