#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>

#include "Workers/WorkerStatus.h"

namespace pelx {
namespace {

/// A snapshot whose two fields the writer always changes together.
struct Pair {
    int64_t done = 0;
    int64_t twice = 0;
};

TEST(WorkerStatus, SnapshotsAreNeverTornAndCountsOnlyGrow) {
    WorkerStatus<Pair> status;
    EXPECT_EQ(status.progress().done, 0);
    constexpr int64_t steps = 20000;
    std::jthread writer([&] {
        for (int64_t i = 1; i <= steps; ++i)
            status.update([i](Pair& pair) {
                pair.done = i;
                pair.twice = 2 * i;
            });
    });
    int64_t last = 0;
    while (last < steps) {
        const Pair now = status.progress();
        ASSERT_EQ(now.twice, 2 * now.done);
        ASSERT_GE(now.done, last);
        last = now.done;
    }
}

TEST(WorkerStatus, UpdateReturnsWhatTheChangeReturns) {
    WorkerStatus<int64_t> status;
    EXPECT_EQ(status.update([](int64_t& count) { return ++count; }), 1);
    EXPECT_EQ(status.update([](int64_t& count) { return ++count; }), 2);
    EXPECT_EQ(status.progress(), 2);
}

TEST(WorkerStatus, CancelIsStickyAndSeenByEveryThreadAndEveryTest) {
    WorkerStatus<int64_t> status;
    const std::function<bool()> test = status.cancelTest();
    EXPECT_FALSE(status.isCancelled());
    EXPECT_FALSE(test());

    // A worker that tests the flag between units: it ends once the cancel is seen, and what the
    // cancelling thread wrote before cancelling is visible to it then.
    int64_t written = 0;
    int64_t seenByWorker = -1;
    std::jthread worker([&] {
        while (!status.isCancelled()) std::this_thread::yield();
        seenByWorker = written;
    });
    written = 42;
    status.cancel();
    worker.join();
    EXPECT_EQ(seenByWorker, 42);
    status.cancel();
    EXPECT_TRUE(status.isCancelled());
    EXPECT_TRUE(test());
}

} // namespace
} // namespace pelx
