#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelx {

/// Which file lies in a Trash slot. File systems hand a freed inode number to the next new file,
/// so the inode is paired with something a later file in the same slot would not share: the
/// birth time where the file system reports one, else the `DeletionDate` its `.trashinfo` was
/// written with. Neither the device number (not stable across reboots on some volumes) nor the
/// status change time (a `chmod` or a removed hard link moves it) is part of it. A plain value.
struct TrashedFile {
    uint64_t inode = 0;
    std::optional<int64_t> born;        ///< birth time, nanoseconds since 1970, when reported
    std::optional<std::string> deleted; ///< the `.trashinfo` DeletionDate as written, without `born`

    /// True when the slot's file now (`inode`, `birth` time, the `.trashinfo` `deletionDate`) is
    /// this one. An identity with neither pairing, read from an older report, matches by inode.
    [[nodiscard]] bool matches(uint64_t now, const std::optional<int64_t>& birth,
                               const std::optional<std::string>& deletionDate) const {
        if (now != inode) return false;
        if (born) return birth == born;
        if (deleted) return deletionDate == deleted;
        return true;
    }

    friend bool operator==(const TrashedFile&, const TrashedFile&) = default;
};

} // namespace pelx
