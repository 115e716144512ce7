#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pelx {

/// Capacity of the file system that holds a path, as `statvfs` reports it.
struct FileSystemSpace {
    int64_t total = 0;     ///< bytes
    int64_t available = 0; ///< bytes available to an unprivileged user
    bool isReadOnly = false;

    /// `statvfs` of `path` (following links); nothing when the call fails. May block for as long
    /// as the file system takes to answer: without end on a dead network mount. Any thread.
    [[nodiscard]] static std::optional<FileSystemSpace> of(const std::string& path);

    using Query = std::function<std::optional<FileSystemSpace>(const std::string&)>;

    /// `query(path)` run on a thread of its own; nothing when it has not answered within
    /// `timeout`. A query that never returns keeps its thread, so while one for `path` is still
    /// running no second one is started for the same path: the answer is nothing at once.
    /// Callable from any thread.
    [[nodiscard]] static std::optional<FileSystemSpace>
    within(const std::string& path, std::chrono::milliseconds timeout, const Query& query);
};

} // namespace pelx
