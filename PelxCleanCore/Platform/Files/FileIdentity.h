#pragma once

#include <cstdint>
#include <sys/stat.h>

namespace pelx {

/// Which file a name led to when it was examined: device and inode number, as `lstat` gives them.
/// Two names with equal identities are the same file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;

    [[nodiscard]] static FileIdentity of(const struct stat& status) {
        return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    }

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace pelx
