#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelx::FolderListing {

/// The entry names of the folder at `path` ("." and ".." left out, hidden entries kept), in
/// the order the file system returns them. The folder is opened without following a final
/// symbolic link. Nothing when it cannot be opened or read. Callable from any thread.
[[nodiscard]] std::optional<std::vector<std::string>> names(const std::string& path);

} // namespace pelx::FolderListing
