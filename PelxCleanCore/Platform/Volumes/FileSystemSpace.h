#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Volumes/MountTable.h"

namespace pelx {

/// Capacity of the file system that holds a path, as `statvfs` reports it.
struct FileSystemSpace {
    int64_t total = 0;     ///< bytes
    int64_t available = 0; ///< bytes available to an unprivileged user
    bool isReadOnly = false;

    /// `statvfs` of `path` (following links); nothing when the call fails. May block for as long
    /// as the file system takes to answer: without end on a dead network mount. Any thread.
    [[nodiscard]] static std::optional<FileSystemSpace> of(const std::string& path);

    /// The space from `statvfs` counts: `blocks` and `availableBlocks` of `unit` bytes each,
    /// each product capped at the largest int64_t (some FUSE file systems report counts near
    /// 2^64 to mean "unlimited").
    [[nodiscard]] static FileSystemSpace fromCounts(uint64_t blocks, uint64_t availableBlocks, uint64_t unit,
                                                    bool isReadOnly);

    using Query = std::function<std::optional<FileSystemSpace>(const std::string&)>;

    /// How long a network or FUSE file system may take to answer before it is taken as dead.
    /// Asked on the main thread too, where a dead server would otherwise block for ever.
    static constexpr std::chrono::milliseconds networkTimeout{2000};

    /// A place to ask and the mount it lies in, as the mount table lists it (never found by
    /// asking the place): a query of a place belongs to the mount it was asked of, so once another
    /// mount is there (the silent one detached, a disk mounted in its stead) the place is asked
    /// afresh. The kernel frees neither the mount's id nor its device while a query inside it
    /// runs, so no later mount takes the key of a stuck one.
    struct Asked {
        std::string path;
        int mountID = 0; ///< 0 and device 0:0 where no mount is known
        uint32_t major = 0;
        uint32_t minor = 0;

        /// The mount point of `mount`, asked as that mount.
        [[nodiscard]] static Asked mountPointOf(const MountTable::Entry& mount);
        /// `path`, lying in `mount` (none known: null).
        [[nodiscard]] static Asked in(std::string path, const MountTable::Entry* mount);
    };

    /// `query` of each place, each run on a thread of its own and all at once; for each its
    /// answer, or nothing when it has not answered within `timeout` of the call. A query that
    /// never returns keeps its thread, so while one for a place in one mount is still running no
    /// second one is started for that place in that mount: its answer is awaited within this
    /// call's `timeout` and no longer than the time-out of the call that started it, so once that
    /// has passed the answer is nothing at once. Callable from any thread.
    [[nodiscard]] static std::vector<std::optional<FileSystemSpace>>
    within(const std::vector<Asked>& places, std::chrono::milliseconds timeout, const Query& query);
};

} // namespace pelx
