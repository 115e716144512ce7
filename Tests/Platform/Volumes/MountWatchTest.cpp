// The mount table watched as the kernel signals its changes: real mounts in a private namespace.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Platform/Volumes/MountWatch.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

/// The changes told, waited for without a time limit a loaded machine could beat.
struct Told {
    std::mutex lock;
    std::condition_variable more;
    int changes = 0;

    void tell() {
        const std::lock_guard hold(lock);
        ++changes;
        more.notify_all();
    }
    void waitFor(int count) {
        std::unique_lock hold(lock);
        more.wait(hold, [&] { return changes >= count; });
    }
};

// A mount made after the watch began and its detaching are each told, on the watch's thread.
TEST(MountWatchTest, AMountMadeAndDetachedIsTold) {
    const test::TempDir root;
    test::PrivateMounts mounts;
    if (!mounts.unavailable().empty()) GTEST_SKIP() << mounts.unavailable();
    const std::string place = root.makeDir("place");
    Told told;
    const MountWatch watch("/proc", [&] { told.tell(); });
    ASSERT_TRUE(watch.watching());
    ASSERT_EQ(mounts.mount("tmpfs", place, "tmpfs", 0), std::nullopt);
    told.waitFor(1);
    ASSERT_EQ(mounts.unmount(place), std::nullopt);
    told.waitFor(2);
}

// Without a mount table there is nothing to watch: no thread, nothing told, and it ends at once.
TEST(MountWatchTest, NoTableIsNoWatch) {
    const test::TempDir root;
    const MountWatch watch(root / "no-proc", [] { ADD_FAILURE() << "told a change of no table"; });
    EXPECT_FALSE(watch.watching());
}

} // namespace
} // namespace pelx
