#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Process/ConcurrentLoop.h"

namespace pelx {
namespace {

TEST(ConcurrentLoop, RunsEveryIterationExactlyOnce) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{1000}}) {
        std::vector<std::atomic<int>> runs(count);
        std::mutex lock;
        std::set<std::thread::id> threads;
        concurrentPerform(count, [&](size_t i) {
            ++runs[i];
            const std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        });
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_LE(threads.size(), std::max<size_t>(count, 0));
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(ConcurrentLoop, FirstExceptionReachesTheCallerAndStopsFurtherIterations) {
    constexpr size_t count = 100000;
    std::atomic<size_t> started{0};
    EXPECT_THROW(concurrentPerform(count,
                                   [&](size_t i) {
                                       ++started;
                                       if (i == 10) throw std::runtime_error("body failed");
                                   }),
                 std::runtime_error);
    EXPECT_LT(started.load(), count);

    // Every iteration throwing: still one exception, no termination.
    EXPECT_THROW(concurrentPerform(64, [](size_t) { throw std::bad_alloc(); }), std::bad_alloc);
}

} // namespace
} // namespace pelx
