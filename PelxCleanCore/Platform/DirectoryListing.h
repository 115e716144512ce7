#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelx::platform {

/// The names of the entries directly inside the folder `path`: "." and ".." left out, hidden
/// names kept, sorted by name bytes so that equal inputs always give the same order. The folder
/// is opened without following a final symbolic link. Nothing on failure, with the system error
/// number in `error` when given (ENOENT, EACCES, ENOTDIR, ELOOP for a link...). Any thread.
[[nodiscard]] std::optional<std::vector<std::string>> directoryNames(const std::string& path,
                                                                     int* error = nullptr);

} // namespace pelx::platform
