#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

    /// `query` of each path, each run on a thread of its own and all at once; for each path its
    /// answer, or nothing when it has not answered within `timeout` of the call. A query that
    /// never returns keeps its thread, so while one for a path is still running no second one is
    /// started for that path: its answer is awaited within this call's `timeout` and no longer
    /// than the time-out of the call that started it, so once that has passed the path's answer
    /// is nothing at once. Callable from any thread.
    [[nodiscard]] static std::vector<std::optional<FileSystemSpace>>
    within(const std::vector<std::string>& paths, std::chrono::milliseconds timeout, const Query& query);
};

} // namespace pelx
