#include "Platform/Process/ConcurrentLoop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace pelx {

int availableProcessors() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof(cpus), &cpus) == 0 && CPU_COUNT(&cpus) > 0) return CPU_COUNT(&cpus);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void concurrentPerform(size_t iterations, const std::function<void(size_t)>& body,
                       const ConcurrentLoopOptions& options) {
    if (iterations == 0) return;
    const int workers = options.workers > 0 ? options.workers : availableProcessors();
    const size_t threads = std::min(iterations, static_cast<size_t>(workers));
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    // An exception escaping a thread would end the process: the first one is kept, the counter
    // jumps past the end so no index is handed out after it, and it is rethrown to the caller.
    const auto fail = [&] {
        const std::lock_guard<std::mutex> guard(failureLock);
        if (!failure) failure = std::current_exception();
        next.store(iterations, std::memory_order_relaxed);
    };
    const auto work = [&] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < iterations;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            try {
                body(i);
            } catch (...) {
                fail();
                return;
            }
        }
    };
    {
        std::vector<std::jthread> pool;
        pool.reserve(threads);
        try {
            for (size_t t = 0; t < threads; ++t)
                pool.emplace_back([&] {
                    try {
                        if (options.threadSetup) options.threadSetup();
                    } catch (...) {
                        fail();
                        return;
                    }
                    work();
                });
        } catch (...) {
            // Out of threads (or of memory for one): the started ones, or this thread alone, do
            // the rest.
            if (pool.empty()) work();
        }
    } // joins
    if (failure) std::rethrow_exception(failure);
}

} // namespace pelx
