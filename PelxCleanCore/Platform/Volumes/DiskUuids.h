#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "Platform/Volumes/MountTable.h"

namespace pelx {

/// The UUIDs of mounts made from block devices (`DiskUuid::of`), each remembered while udev's
/// links folder stays as it was, so that one run reads them once: listing the links and following
/// each took 40 to 60 us with a dozen disks, where a whole move to the Trash took 75 to 120 us
/// (an ext4 folder, a loaded machine; 4 us once remembered). The folder's status (inode, size,
/// times of change) is read at each ask and the links are read again once it changed: udev changes
/// the folder whenever a disk comes or goes, so another disk come as a device node is never named
/// by the last one's UUID. Whether the mount is made from a block device is asked each time
/// (`DiskUuid::names`). Not for two threads at once; one per run or batch.
class DiskUuids {
public:
    /// Reads the links in `links` (udev's `/dev/disk/by-uuid`).
    explicit DiskUuids(std::string links) : links_(std::move(links)) {}

    /// `DiskUuid::of(entry, links)`, from what was read for the same device while the folder has
    /// not changed.
    [[nodiscard]] std::optional<std::string> of(const MountTable::Entry& entry);

private:
    using FolderState = std::tuple<uint64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;

    std::string links_;
    std::optional<FolderState> seen_; ///< the folder as it was when `known_` was read
    std::map<std::pair<uint32_t, uint32_t>, std::optional<std::string>> known_;
};

} // namespace pelx
