#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "FileScanner/DirectoryBatch.h"
#include "Platform/Files/BulkAttributes.h"

namespace pelx::DirectoryReader {

/// Opens a folder for reading, close-on-exec, refusing a symbolic link or a non-folder as the
/// last component (intermediate links are followed). A path too long for one call is opened
/// component by component from "/". Returns the descriptor, which the caller closes, or -1 with
/// errno set to the failing call's error. Any thread.
[[nodiscard]] int open(const std::string& path);

/// Decodes the record at `entry` (its `length` is not needed: fields are found through the
/// record's returned sets) and appends one entry and its name bytes to `batch`.
void parse(const uint8_t* entry, size_t length, DirectoryBatch& batch);

/// Reads every entry of the open folder `fd` into `batch` (appending) through `bulk`, using
/// `buffer`. When `extended` is refused with ENOTSUP or EINVAL, goes on without it, keeping
/// what was decoded. Returns 0 when the folder was read to its end, else the error number that
/// stopped it, the entries decoded before it kept. Does not close `fd`.
[[nodiscard]] int read(int fd, bool extended, std::span<uint8_t> buffer, DirectoryBatch& batch,
                       const BulkAttributes::Function& bulk);

} // namespace pelx::DirectoryReader
