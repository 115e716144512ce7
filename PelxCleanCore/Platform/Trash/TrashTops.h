#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Trash/TrashVolume.h"
#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// The volume tops (mount points) whose per-user Trash folders may take the items of one run, as
/// that run finds them: read at the first need, and read again for an item on a device that none
/// of them holds, so a disk mounted since the run's first look is found too. Each top is looked at
/// through a place resolver made with each reading: a top on a file system that may hang is asked
/// within the resolver's time-out, off the calling thread, and one that does not answer holds
/// nothing for the rest of that reading. Any thread; calls are served one at a time.
class TrashTops {
public:
    /// The tops as they are now (from the mount table, or a fixed list).
    using Read = std::function<std::vector<std::string>()>;

    TrashTops(Read read, platform::PlaceResolver::Sources places);

    /// The innermost top strictly above `path` (compared as text) whose folder lies on `device`;
    /// nothing when none does, the tops read again first when they were read before this call.
    [[nodiscard]] std::optional<std::string> holding(const std::string& path, uint64_t device);
    /// The tops as last read (read now when never yet).
    [[nodiscard]] std::vector<std::string> known();
    /// Whether `top`, and the way to it, answers now (asked at most once a reading).
    [[nodiscard]] bool answers(const std::string& top);
    /// The file system of the Trash folder open at `folder`, as this reading's mount table names
    /// it (`TrashVolume::of`; the tops read now when never yet).
    [[nodiscard]] std::optional<TrashVolume> volumeOf(int folder);

private:
    void readNow();
    [[nodiscard]] std::optional<std::string> findHolding(const std::string& path, uint64_t device);
    [[nodiscard]] std::optional<uint64_t> deviceOf(const std::string& top);

    std::mutex lock_;
    Read read_;
    platform::PlaceResolver::Sources sources_;
    std::optional<std::vector<std::string>> tops_;
    std::optional<platform::PlaceResolver> places_;
    std::map<std::string, std::optional<uint64_t>> devices_;
    DiskUuids uuids_; ///< kept through readings: it sees for itself when the disks change
};

} // namespace pelx
