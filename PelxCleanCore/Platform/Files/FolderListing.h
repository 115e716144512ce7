#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelx::FolderListing {

/// The names of the entries directly inside the folder `path`: "." and ".." left out, hidden
/// names kept, sorted by name bytes so that equal inputs always give the same order. The folder
/// is opened without following a final symbolic link. Nothing on failure, with the system error
/// number in `error` when given (ENOENT, EACCES, ENOTDIR, ELOOP for a link...). Any thread.
[[nodiscard]] std::optional<std::vector<std::string>> names(const std::string& path, int* error = nullptr);

/// The names of the entries directly inside the open folder `folder`, "." and ".." left out, in
/// the order the file system returns them. Read through a duplicate of `folder`, which stays
/// open and owned by the caller; the duplicate shares its read position, so the folder is read
/// from wherever that stands (the start, for a freshly opened folder). Nothing on failure, with
/// `errno` set. Any thread.
[[nodiscard]] std::optional<std::vector<std::string>> namesAt(int folder);

} // namespace pelx::FolderListing
