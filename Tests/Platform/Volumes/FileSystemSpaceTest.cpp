#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "Platform/Volumes/FileSystemSpace.h"
#include "Support/FileChecks.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// A capacity query that hangs on "stuck" like a dead server until released, and counts calls.
struct HangingServer {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int stuckCalls = 0;

    std::optional<FileSystemSpace> answer(const std::string& path) {
        if (path != "stuck") return FileSystemSpace{static_cast<int64_t>(path.size()), 1, false};
        std::unique_lock<std::mutex> serverGuard(lock);
        ++stuckCalls;
        changed.notify_all();
        changed.wait(serverGuard, [&] { return released; });
        return std::nullopt;
    }
    void waitUntilStuck() {
        std::unique_lock<std::mutex> serverGuard(lock);
        changed.wait(serverGuard, [&] { return stuckCalls > 0; });
    }
    void release() {
        {
            const std::lock_guard<std::mutex> serverGuard(lock);
            released = true;
        }
        changed.notify_all();
    }
};

TEST(FileSystemSpaceTest, AnswersOfResponsivePathsComeBackAndAHangingOneIsLeftOut) {
    auto server = std::make_shared<HangingServer>();
    const FileSystemSpace::Query query = [server](const std::string& path) { return server->answer(path); };
    // Responsive paths alone: the call returns once all have answered, long before its time-out.
    const auto responsive = FileSystemSpace::within({{"ab"}, {"abcd"}}, std::chrono::minutes(5), query);
    ASSERT_EQ(responsive.size(), 2u);
    ASSERT_TRUE(responsive[0] && responsive[1]);
    EXPECT_EQ(responsive[0]->total, 2);
    EXPECT_EQ(responsive[1]->total, 4);

    // Beside a hanging path: that one is left out at the time-out. Whether the others made it in
    // 50 ms depends on the machine's load, but an answer that came back stands at its own place.
    const auto answers =
        FileSystemSpace::within({{"ab"}, {"stuck"}, {"abcd"}}, std::chrono::milliseconds(50), query);
    ASSERT_EQ(answers.size(), 3u);
    if (answers[0]) {
        EXPECT_EQ(answers[0]->total, 2);
    }
    EXPECT_FALSE(answers[1]);
    if (answers[2]) {
        EXPECT_EQ(answers[2]->total, 4);
    }

    // While the first query still hangs, the path is not asked again.
    server->waitUntilStuck();
    const auto again = FileSystemSpace::within({{"stuck"}}, std::chrono::milliseconds(50), query);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0]);
    {
        const std::lock_guard<std::mutex> serverGuard(server->lock);
        EXPECT_EQ(server->stuckCalls, 1);
    }
    server->release();
    EXPECT_TRUE(FileSystemSpace::within({}, std::chrono::milliseconds(0), query).empty());
}

// Two callers asking for one slow path at once (the volume list and the settling of a Trash): the
// second is given the first query's answer, not nothing, and the path is asked once.
TEST(FileSystemSpaceTest, ACallForAPathAlreadyBeingAskedAwaitsItsAnswer) {
    auto server = std::make_shared<HangingServer>();
    const FileSystemSpace::Query slow = [server](const std::string& path) {
        (void)server->answer("stuck");
        return std::optional(FileSystemSpace{static_cast<int64_t>(path.size()), 1, false});
    };
    std::optional<FileSystemSpace> first;
    std::thread asking(
        [&] { first = FileSystemSpace::within({{"slow"}}, std::chrono::minutes(5), slow).front(); });
    server->waitUntilStuck();
    std::thread releasing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server->release();
    });
    const auto second = FileSystemSpace::within({{"slow"}}, std::chrono::minutes(5), slow);
    releasing.join();
    asking.join();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second[0]);
    EXPECT_EQ(second[0]->total, 4);
}

// A dead mount costs one time-out, not one a call: a call for a path whose query is still running
// waits no longer than the time-out of the call that started that query, however long its own,
// and gets nothing at once once that has passed. The query is released once the call returned,
// or, when the call waits for its answer, by a watchdog, so that a fault fails instead of hanging:
// the call's answer and whether it came before the release tell whether it waited.
TEST(FileSystemSpaceTest, ACallForAPathAskedLongerThanItsTimeOutGetsNothingAtOnce) {
    struct Case {
        const char* path;                       ///< its own: the other case's query may still run
        std::chrono::milliseconds firstTimeout; ///< of the call that starts the query
    };
    const Case cases[] = {
        {"outlived", std::chrono::milliseconds(0)}, // the first call returned before the second
        {"within", std::chrono::milliseconds(200)}, // the second most likely asks while it waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto server = std::make_shared<HangingServer>();
        const FileSystemSpace::Query slow = [server](const std::string& path) {
            (void)server->answer("stuck");
            return std::optional(FileSystemSpace{static_cast<int64_t>(path.size()), 1, false});
        };
        std::thread asking([&] { (void)FileSystemSpace::within({{c.path}}, c.firstTimeout, slow); });
        server->waitUntilStuck();
        // Should the call below wait for the answer, a fault fails the test instead of hanging it.
        std::thread watchdog([server] {
            std::unique_lock<std::mutex> serverGuard(server->lock);
            if (server->changed.wait_for(serverGuard, std::chrono::seconds(10),
                                         [&] { return server->released; }))
                return;
            server->released = true;
            server->changed.notify_all();
        });
        const auto second = FileSystemSpace::within({{c.path}}, std::chrono::minutes(5), slow);
        bool releasedFirst = false;
        {
            const std::lock_guard<std::mutex> serverGuard(server->lock);
            releasedFirst = server->released;
        }
        server->release();
        watchdog.join();
        asking.join();
        EXPECT_FALSE(releasedFirst);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_FALSE(second[0]);
    }
}

// The mount at `place` as the calling thread sees it (the private mounts are its own).
std::optional<MountTable::Entry> mountAt(const std::string& place) {
    const MountTable table = MountTable::parse(test::contentsOf("/proc/thread-self/mountinfo"));
    const auto entry = std::ranges::find(table.entries(), place, &MountTable::Entry::mountPoint);
    if (entry == table.entries().end()) return std::nullopt;
    return *entry;
}

// Blocks until thread `thread` of this process is inside the system call `number`.
void waitUntilInSystemCall(pid_t thread, long number) {
    const std::string file = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    while (!test::contentsOf(file).starts_with(std::to_string(number) + " "))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A silent FUSE mount detached while its capacity query hangs in the kernel, and another file
// system mounted at the same place: that one is asked, not taken for the silent one.
TEST(FileSystemSpaceTest, APlaceIsAskedAfreshOnceAnotherMountIsThere) {
    const test::TempDir dir;
    const std::string place = dir.makeDir("disk");
    test::PrivateMounts mounts;
    if (const auto why = mounts.mountSilent(place)) GTEST_SKIP() << *why;
    const std::optional<MountTable::Entry> silent = mountAt(place);
    ASSERT_TRUE(silent);
    // Which thread asks; shared with that thread, which outlives the test.
    struct Asking {
        std::mutex lock;
        std::condition_variable begun;
        pid_t thread = 0;
    };
    const auto asking = std::make_shared<Asking>();
    const FileSystemSpace::Query query = [asking](const std::string& path) {
        {
            const std::lock_guard<std::mutex> guard(asking->lock);
            asking->thread = ::gettid();
        }
        asking->begun.notify_all();
        return FileSystemSpace::of(path);
    };
    EXPECT_FALSE(FileSystemSpace::within({FileSystemSpace::Asked::mountPointOf(*silent)},
                                         std::chrono::milliseconds(0), query)
                     .front());
    pid_t stuck = 0;
    {
        std::unique_lock<std::mutex> guard(asking->lock);
        asking->begun.wait(guard, [&] { return asking->thread != 0; });
        stuck = asking->thread;
    }
    waitUntilInSystemCall(stuck, SYS_statfs);
    ASSERT_EQ(::umount2(place.c_str(), MNT_DETACH), 0);
    if (const auto why = mounts.mount("tmpfs", place, "tmpfs", 0, "size=1m")) GTEST_SKIP() << *why;
    const std::optional<MountTable::Entry> healthy = mountAt(place);
    ASSERT_TRUE(healthy);
    ASSERT_NE(healthy->mountID, silent->mountID);

    const std::optional<FileSystemSpace> space = FileSystemSpace::within(
        {FileSystemSpace::Asked::mountPointOf(*healthy)}, std::chrono::minutes(5), FileSystemSpace::of)[0];
    ASSERT_TRUE(space);
    EXPECT_EQ(space->total, 1 << 20);
}

TEST(FileSystemSpaceTest, ByteCountsSaturateInsteadOfOverflowing) {
    constexpr uint64_t huge = UINT64_MAX;
    constexpr int64_t most = INT64_MAX;
    struct Case {
        uint64_t blocks, availableBlocks, unit;
        int64_t total, available;
    };
    const Case cases[] = {
        {100, 40, 4096, 409600, 163840},
        {0, 0, 4096, 0, 0},
        {huge, huge, 4096, most, most},           // "unlimited" FUSE counts
        {huge, 10, 1, most, 10},                  // fits unsigned, not signed
        {uint64_t{1} << 52, 1, 4096, most, 4096}, // the product overflows 64 bits
        {uint64_t{1} << 51, 0, 4096, most, 0},    // exactly 2^63: one past the largest
        {(uint64_t{1} << 51) - 1, 0, 4096, most - 4095, 0},
    };
    for (const Case& c : cases) {
        const FileSystemSpace space = FileSystemSpace::fromCounts(c.blocks, c.availableBlocks, c.unit, true);
        EXPECT_EQ(space.total, c.total) << c.blocks << " x " << c.unit;
        EXPECT_EQ(space.available, c.available) << c.availableBlocks << " x " << c.unit;
        EXPECT_TRUE(space.isReadOnly);
    }
}

TEST(FileSystemSpaceTest, StatvfsOfARealFolderAndOfNothing) {
    test::TempDir dir;
    const std::optional<FileSystemSpace> space = FileSystemSpace::of(dir.path());
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0);
    EXPECT_GE(space->total, space->available);
    EXPECT_FALSE(FileSystemSpace::of(dir / "missing"));
}

} // namespace
} // namespace pelx
