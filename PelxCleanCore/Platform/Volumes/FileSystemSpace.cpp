#include "Platform/Volumes/FileSystemSpace.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>

namespace pelx {
namespace {

// The answers of one call, shared with its query threads, which may outlive it.
struct PendingQueries {
    explicit PendingQueries(size_t count) : done(count, false), results(count) {}
    std::mutex lock;
    std::condition_variable answered;
    size_t remaining = 0;
    std::vector<bool> done;
    std::vector<std::optional<FileSystemSpace>> results;
};

// Paths whose query has not returned yet, process-wide. Never destroyed: a detached query may
// still return while the process exits.
struct InFlight {
    std::mutex lock;
    std::set<std::string> paths;
};
InFlight& inFlight() {
    static auto* registry = new InFlight;
    return *registry;
}

} // namespace

std::optional<FileSystemSpace> FileSystemSpace::of(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    return fromCounts(st.f_blocks, st.f_bavail, st.f_frsize ? st.f_frsize : st.f_bsize,
                      (st.f_flag & ST_RDONLY) != 0);
}

FileSystemSpace FileSystemSpace::fromCounts(uint64_t blocks, uint64_t availableBlocks, uint64_t unit,
                                            bool isReadOnly) {
    const auto bytes = [unit](uint64_t count) {
        uint64_t product = 0;
        if (__builtin_mul_overflow(count, unit, &product) || product > uint64_t{INT64_MAX}) return INT64_MAX;
        return static_cast<int64_t>(product);
    };
    return {bytes(blocks), bytes(availableBlocks), isReadOnly};
}

std::vector<std::optional<FileSystemSpace>> FileSystemSpace::within(const std::vector<std::string>& paths,
                                                                    std::chrono::milliseconds timeout,
                                                                    const Query& query) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pending = std::make_shared<PendingQueries>(paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        {
            const std::lock_guard<std::mutex> registryGuard(inFlight().lock);
            if (!inFlight().paths.insert(paths[k]).second) continue;
        }
        {
            const std::lock_guard<std::mutex> pendingGuard(pending->lock);
            ++pending->remaining;
        }
        // Detached: a query stuck in the kernel cannot be interrupted, and the caller must not wait.
        const auto run = [pending, k, path = paths[k], query] {
            std::optional<FileSystemSpace> result = query(path);
            {
                const std::lock_guard<std::mutex> registryGuard(inFlight().lock);
                inFlight().paths.erase(path);
            }
            {
                const std::lock_guard<std::mutex> pendingGuard(pending->lock);
                pending->results[k] = result;
                pending->done[k] = true;
                --pending->remaining;
            }
            pending->answered.notify_all();
        };
        try {
            std::thread(run).detach();
        } catch (const std::system_error&) {
            // No thread to be had: this path goes unanswered.
            {
                const std::lock_guard<std::mutex> registryGuard(inFlight().lock);
                inFlight().paths.erase(paths[k]);
            }
            const std::lock_guard<std::mutex> pendingGuard(pending->lock);
            --pending->remaining;
        }
    }
    std::unique_lock<std::mutex> pendingGuard(pending->lock);
    pending->answered.wait_until(pendingGuard, deadline, [&] { return pending->remaining == 0; });
    std::vector<std::optional<FileSystemSpace>> answers(paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        if (pending->done[k]) answers[k] = pending->results[k];
    }
    return answers;
}

} // namespace pelx
