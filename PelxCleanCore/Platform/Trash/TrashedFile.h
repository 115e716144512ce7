#pragma once

#include <cstdint>
#include <sys/stat.h>

#include "Platform/Files/FileIdentity.h"

namespace pelx {

/// Which file lies in a Trash slot: its device and inode, and when its status last changed (the
/// move into the Trash sets that). File systems hand a freed inode number to the next new file, so
/// the change time is what tells a later file in the same slot from the one trashed there. A
/// plain value.
struct TrashedFile {
    FileIdentity identity;
    int64_t changed = 0; ///< status change time, nanoseconds since 1970

    [[nodiscard]] static TrashedFile of(const struct stat& status) {
        return {FileIdentity::of(status),
                static_cast<int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
    }

    friend bool operator==(const TrashedFile&, const TrashedFile&) = default;
};

} // namespace pelx
