#pragma once

#include <functional>
#include <string>

#include "FileScanner/DirectoryBatch.h"

namespace pelx::DirectoryReader {

/// Opens a folder for reading, close-on-exec, refusing a symbolic link or a non-folder as the
/// last component (intermediate links are followed). A path too long for one call is opened
/// component by component from "/". Returns the descriptor, which the caller closes, or -1 with
/// errno set to the failing call's error. Any thread.
[[nodiscard]] int open(const std::string& path);

/// Reads every entry of the open folder `fd` ("." and ".." left out) into `batch` (appending):
/// one getdents64 listing, then one statx per entry, never following a link, never triggering
/// an automount, never syncing. An entry whose status cannot be had keeps its listed type and
/// inode with its error number. With `extended`, on a file system that can share blocks
/// (btrfs, XFS with reflink, bcachefs), each regular file also gets its private size, clone id
/// and extended flags from its extent map; elsewhere `extended` is ignored. Returns 0 when the
/// folder was read to its end, else the listing's error number, the entries read before it
/// kept. Does not close `fd`. Any thread, on its own descriptor and batch.
[[nodiscard]] int read(int fd, bool extended, DirectoryBatch& batch);

/// The shape of `read`, so the scanner can be given a fake in tests.
using Function = std::function<int(int fd, bool extended, DirectoryBatch& batch)>;

} // namespace pelx::DirectoryReader
