#include "Platform/Volumes/FileSystemSpace.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <tuple>

namespace pelx {
namespace {

// One query of one path, shared by every call that asks for that path while it runs and by its
// thread, which may outlive them all.
struct RunningQuery {
    explicit RunningQuery(std::chrono::steady_clock::time_point until) : expires(until) {}
    // The deadline of the call that started it: past it the path counts as silent for every call.
    const std::chrono::steady_clock::time_point expires;
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    std::optional<FileSystemSpace> result;
};

// A place as asked in one mount.
using QueryKey = std::tuple<std::string, int, uint32_t, uint32_t>;

QueryKey keyOf(const FileSystemSpace::Asked& asked) {
    return {asked.path, asked.mountID, asked.major, asked.minor};
}

// The queries that have not returned yet, by place and mount, process-wide. Never destroyed: a detached
// query may still return while the process exits.
struct InFlight {
    std::mutex lock;
    std::map<QueryKey, std::shared_ptr<RunningQuery>> queries;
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

FileSystemSpace::Asked FileSystemSpace::Asked::mountPointOf(const MountTable::Entry& mount) {
    return in(mount.mountPoint, &mount);
}

FileSystemSpace::Asked FileSystemSpace::Asked::in(std::string path, const MountTable::Entry* mount) {
    if (!mount) return {std::move(path)};
    return {std::move(path), mount->mountID, mount->major, mount->minor};
}

std::vector<std::optional<FileSystemSpace>> FileSystemSpace::within(const std::vector<Asked>& places,
                                                                    std::chrono::milliseconds timeout,
                                                                    const Query& query) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::shared_ptr<RunningQuery>> asked(places.size());
    for (size_t k = 0; k < places.size(); ++k) {
        const std::lock_guard<std::mutex> registryGuard(inFlight().lock);
        // A place already being asked in the same mount is not asked again: its answer is awaited.
        auto [running, added] = inFlight().queries.try_emplace(keyOf(places[k]));
        if (!added) {
            asked[k] = running->second;
            continue;
        }
        running->second = std::make_shared<RunningQuery>(deadline);
        asked[k] = running->second;
        // Detached: a query stuck in the kernel cannot be interrupted, and the caller must not wait.
        const auto run = [state = asked[k], key = running->first, query] {
            std::optional<FileSystemSpace> result = query(std::get<0>(key));
            {
                const std::lock_guard<std::mutex> guard(inFlight().lock);
                if (const auto it = inFlight().queries.find(key);
                    it != inFlight().queries.end() && it->second == state)
                    inFlight().queries.erase(it);
            }
            {
                const std::lock_guard<std::mutex> guard(state->lock);
                state->result = result;
                state->done = true;
            }
            state->answered.notify_all();
        };
        try {
            std::thread(run).detach();
        } catch (const std::system_error&) {
            // No thread to be had: this place goes unanswered.
            inFlight().queries.erase(running);
            asked[k] = nullptr;
        }
    }
    std::vector<std::optional<FileSystemSpace>> answers(places.size());
    for (size_t k = 0; k < places.size(); ++k) {
        if (!asked[k]) continue;
        // A query another call started is awaited no longer than that call's time-out: a dead
        // mount then costs one time-out, not one a call.
        const auto until = std::min(deadline, asked[k]->expires);
        std::unique_lock<std::mutex> guard(asked[k]->lock);
        if (asked[k]->answered.wait_until(guard, until, [&] { return asked[k]->done; }))
            answers[k] = asked[k]->result;
    }
    return answers;
}

} // namespace pelx
