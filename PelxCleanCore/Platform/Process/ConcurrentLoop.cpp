#include "Platform/Process/ConcurrentLoop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace pelx {

void concurrentPerform(size_t iterations, const std::function<void(size_t)>& body) {
    if (iterations == 0) return;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const size_t threads = std::min(iterations, static_cast<size_t>(std::max(online, 1L)));
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    // An exception escaping a thread would end the process; the first one is kept, no further
    // index is handed out, and it is rethrown to the caller once every thread has ended.
    auto work = [&] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < iterations;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            try {
                body(i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
                next.store(iterations, std::memory_order_relaxed);
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    try {
        for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Out of threads: the ones already started, or this thread alone, do the rest.
        if (pool.empty()) work();
    }
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace pelx
