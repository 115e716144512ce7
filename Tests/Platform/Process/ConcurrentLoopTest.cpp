/*
 * Checks concurrentPerform, which spreads numbered iterations over pool threads and returns when
 * they are done. The bodies record which thread ran which index, under a mutex or in atomics, and
 * the tests read these records after the call has returned. The cases cover complete runs,
 * exceptions from a body, and the setup function that runs on each thread before its first
 * iteration. Thread scheduling is not fixed, so with several workers the tests check limits and
 * per-thread order instead of an exact global order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Process/ConcurrentLoop.h"

namespace pelx {
namespace {

TEST(ConcurrentLoop, RunsEveryIterationExactlyOnceOffTheCallersThread) {
    // Zero iterations must start no body, and counts below the worker number must not lead to
    // repeated indices.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{1000}}) {
        for (const int workers : {0, 1, 4}) {
            // The vector gets its final size here because atomics can be neither copied nor moved,
            // so it could not grow later. Every counter starts at zero.
            std::vector<std::atomic<int>> runs(count);
            std::mutex lock;
            std::set<std::thread::id> threads;
            concurrentPerform(count,
                              [&](size_t i) {
                                  ++runs[i];
                                  const std::lock_guard<std::mutex> guard(lock);
                                  threads.insert(std::this_thread::get_id());
                              },
                              {.workers = workers, .threadSetup = {}});
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
            // With workers set to 0 the loop picks the number of threads itself, so there is no
            // fixed limit to compare with; only the iteration count still bounds it.
            if (workers > 0) {
                EXPECT_LE(threads.size(), static_cast<size_t>(workers));
            }
            EXPECT_LE(threads.size(), count);
            // The calling thread must not run bodies itself, even for a single iteration or a
            // single worker.
            EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
        }
    }
}

/// What each pool thread started, in the order it started them.
struct StartLog {
    std::mutex lock;
    std::map<std::thread::id, std::vector<size_t>> byThread;
    // Counts the bodies that are over, including one that ends by throwing. If it equals started()
    // after the loop, no body was still running.
    std::atomic<size_t> ended{0};

    void start(size_t i) {
        const std::lock_guard<std::mutex> guard(lock);
        byThread[std::this_thread::get_id()].push_back(i);
    }
    // Reads the map without taking the lock, so call it only after concurrentPerform has returned
    // and no pool thread can still write.
    size_t started() {
        size_t total = 0;
        for (const auto& [thread, indices] : byThread) total += indices.size();
        return total;
    }
};

TEST(ConcurrentLoop, OneThreadStopsAtTheFirstException) {
    StartLog log;
    EXPECT_THROW(concurrentPerform(100000,
                                   [&](size_t i) {
                                       log.start(i);
                                       if (i == 10) throw std::runtime_error("body failed");
                                   },
                                   {.workers = 1, .threadSetup = {}}),
                 std::runtime_error);
    ASSERT_EQ(log.byThread.size(), 1u);
    // One worker takes the indices in order, so it starts 0 to 10 and throws in the last of these.
    // That makes 11 entries, and index 11 must not appear.
    std::vector<size_t> expected(11);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(log.byThread.begin()->second, expected);
}

TEST(ConcurrentLoop, AThreadThatThrewStartsNothingMoreAndAllHaveEndedOnReturn) {
    StartLog log;
    std::thread::id thrower;
    try {
        concurrentPerform(100000,
                          [&](size_t i) {
                              log.start(i);
                              if (i == 10) {
                                  // Only the thread that runs index 10 writes this variable, and
                                  // the test reads it after the loop has returned, so it needs no
                                  // lock.
                                  thrower = std::this_thread::get_id();
                                  // Counted before the throw, because the line after the if is not
                                  // reached on this path. Without it ended would stay one below
                                  // started().
                                  ++log.ended;
                                  throw std::runtime_error("body failed");
                              }
                              ++log.ended;
                          },
                          {.workers = 4, .threadSetup = {}});
        ADD_FAILURE() << "no exception reached the caller";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "body failed");
    }
    // Nothing still runs once the loop has returned, and the thread that ran iteration 10
    // started nothing after it.
    EXPECT_EQ(log.ended.load(), log.started());
    // Other threads may have started higher indices before they noticed the failure, so only the
    // list of the throwing thread has a known end.
    EXPECT_EQ(log.byThread.at(thrower).back(), 10u);
}

TEST(ConcurrentLoop, EveryIterationThrowingStopsEachThreadAfterItsFirst) {
    // Each thread's own failure stops it, so however the threads are scheduled no thread runs a
    // second body: at most one iteration per thread, one exception for the caller.
    StartLog log;
    EXPECT_THROW(concurrentPerform(100000,
                                   [&](size_t i) {
                                       log.start(i);
                                       throw std::bad_alloc();
                                   },
                                   {.workers = 4, .threadSetup = {}}),
                 std::bad_alloc);
    EXPECT_GE(log.started(), 1u);
    EXPECT_LE(log.started(), 4u);
    // The total alone would also allow one thread with several bodies and others with none, hence
    // the check of each thread's list.
    for (const auto& [thread, indices] : log.byThread) EXPECT_EQ(indices.size(), 1u);
}

TEST(ConcurrentLoop, ThreadSetupRunsOnceOnEachPoolThreadBeforeItsWork) {
    std::mutex lock;
    std::set<std::thread::id> prepared;
    std::atomic<int> setups{0};
    std::atomic<int> unprepared{0};
    concurrentPerform(1000,
                      [&](size_t) {
                          const std::lock_guard<std::mutex> guard(lock);
                          // A thread missing from the set at this point started work before its
                          // setup had finished. The count is checked after the loop, so the body
                          // itself does not have to fail.
                          if (!prepared.contains(std::this_thread::get_id())) ++unprepared;
                      },
                      {.workers = 3, .threadSetup = [&] {
                           ++setups;
                           const std::lock_guard<std::mutex> guard(lock);
                           prepared.insert(std::this_thread::get_id());
                       }});
    EXPECT_EQ(unprepared.load(), 0);
    // The set holds each thread once, while the counter grows with every call. Equal values mean
    // that no thread ran its setup twice.
    EXPECT_EQ(setups.load(), static_cast<int>(prepared.size()));
    // Three is an upper limit and not an exact count, since the loop need not start every worker
    // it is allowed.
    EXPECT_LE(setups.load(), 3);
    EXPECT_FALSE(prepared.contains(std::this_thread::get_id()));

    // A failing setup is the loop's failure: it reaches the caller and that thread runs nothing.
    std::atomic<int> ran{0};
    EXPECT_THROW(
        concurrentPerform(1000, [&](size_t) { ++ran; },
                          {.workers = 1, .threadSetup = [] { throw std::runtime_error("setup failed"); }}),
        std::runtime_error);
    EXPECT_EQ(ran.load(), 0);
}

} // namespace
} // namespace pelx
