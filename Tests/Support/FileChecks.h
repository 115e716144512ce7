#pragma once

#include <cstdint>
#include <string>

#include "Platform/Files/FileIdentity.h"
#include "StorageAccounting/Measurement.h"

namespace pelx::test {

/// True when an entry of any kind stands at `path` (a dangling link counts; it is not followed).
[[nodiscard]] bool exists(const std::string& path);

/// The bytes of a file; empty when it cannot be read.
[[nodiscard]] std::string contentsOf(const std::string& path);

/// Sets the access and modification times of `path` itself (never a link's target) to
/// `seconds`; a failure fails the calling test.
void setModified(const std::string& path, int64_t seconds);

/// The measurement of one entry from its own status (lstat): logical and allocated size, one
/// file, whether it is a folder and its file id; a failing lstat fails the calling test.
[[nodiscard]] Measurement measured(const std::string& path);

/// The device and inode of `path` itself (lstat); a failing lstat fails the calling test.
[[nodiscard]] FileIdentity identity(const std::string& path);

} // namespace pelx::test
