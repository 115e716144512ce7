/*
 * Asks statvfs for the capacity of a file system, and can run such a query on a detached thread
 * with a limit on the wait. The caller and that thread share a reference-counted PendingQuery,
 * which carries the answer. A process-wide set of paths refuses a second query for a path whose
 * first is still running.
 */
#include "Platform/FileSystemSpace.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <sys/statvfs.h>
#include <thread>

namespace pelx {
namespace {

struct PendingQuery {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    std::optional<FileSystemSpace> result;
};

// Paths whose query has not returned yet, process-wide.
std::mutex inFlightLock;
std::set<std::string>& inFlight() {
    static std::set<std::string> paths;
    return paths;
}

} // namespace

std::optional<FileSystemSpace> FileSystemSpace::of(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0. With 1,000 blocks
    // of 4,096 bytes, total is 4,096,000.
    const auto unit = static_cast<int64_t>(st.f_frsize ? st.f_frsize : st.f_bsize);
    FileSystemSpace space;
    space.total = static_cast<int64_t>(st.f_blocks) * unit;
    space.available = static_cast<int64_t>(st.f_bavail) * unit;
    space.isReadOnly = (st.f_flag & ST_RDONLY) != 0;
    return space;
}

std::optional<FileSystemSpace>
FileSystemSpace::within(const std::string& path, std::chrono::milliseconds timeout, const Query& query) {
    {
        const std::lock_guard<std::mutex> registryGuard(inFlightLock);
        if (!inFlight().insert(path).second) return std::nullopt;
    }
    // Shared ownership keeps the lock and the result alive for the thread after a timed-out caller
    // has left.
    auto pending = std::make_shared<PendingQuery>();
    // Detached: a query stuck in the kernel cannot be interrupted, and the caller must not wait.
    std::thread([pending, path, query] {
        std::optional<FileSystemSpace> result = query(path);
        {
            const std::lock_guard<std::mutex> pendingGuard(pending->lock);
            pending->result = result;
            pending->done = true;
        }
        pending->answered.notify_all();
        const std::lock_guard<std::mutex> registryGuard(inFlightLock);
        inFlight().erase(path);
    }).detach();
    std::unique_lock<std::mutex> pendingGuard(pending->lock);
    // The predicate covers an answer that arrived before the wait began as well as spurious
    // wakeups.
    if (!pending->answered.wait_for(pendingGuard, timeout, [&] { return pending->done; }))
        return std::nullopt;
    return pending->result;
}

} // namespace pelx
