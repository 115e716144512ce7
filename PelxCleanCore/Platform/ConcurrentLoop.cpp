/*
 * Runs body once for each index below iterations on a pool of threads, at most one per online
 * processor, that draw indices from a shared atomic counter until it passes the end.
 */
#include "Platform/ConcurrentLoop.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

namespace pelx {

void concurrentPerform(size_t iterations, const std::function<void(size_t)>& body) {
    if (iterations == 0) return;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const size_t threads = std::min(iterations, static_cast<size_t>(std::max(online, 1L)));
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The counter only hands out distinct indices, so relaxed order is enough.
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < iterations;
             i = next.fetch_add(1, std::memory_order_relaxed))
            body(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& thread : pool) thread.join();
}

} // namespace pelx
