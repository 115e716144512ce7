/*
 * Checks that StatusRing gives the same answers as one plain statx per name, whether io_uring
 * works, cannot be set up or refuses each request. The first test hands in setup functions that
 * fail in chosen ways; the second blocks the real system call in a thread and compares whole
 * directory listings. Both use one folder, opened in SetUp, and the list of names that goes with
 * it.
 */
#include "Platform/Files/StatusRing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <liburing.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "FileScanner/DirectoryReader.h"
#include "Platform/Files/BulkAttributes.h"
#include "Support/RefusedSystemCall.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// The ring and the plain calls get the same flags and mask, since other values could give other
// answers. A link is described itself, not its target.
constexpr unsigned statusFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
constexpr unsigned statusMask =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_MTIME;

// A ring the kernel sets up but whose every statx request it refuses (EACCES): the ring only
// allows no-op requests.
int ringRefusingStatus(io_uring& ring, unsigned entries) {
    // Restrictions can be registered only while the ring is disabled, so it starts that way and is
    // enabled last. Failures return as a negative errno, as they do from io_uring_queue_init.
    int result = io_uring_queue_init(entries, &ring, IORING_SETUP_R_DISABLED);
    if (result < 0) return result;
    io_uring_restriction onlyNoOp{};
    onlyNoOp.opcode = IORING_RESTRICTION_SQE_OP;
    onlyNoOp.sqe_op = IORING_OP_NOP;
    // Registered by hand: Debian's liburing leaves these two calls out.
    if (::syscall(SYS_io_uring_register, ring.ring_fd, IORING_REGISTER_RESTRICTIONS, &onlyNoOp, 1) != 0 ||
        ::syscall(SYS_io_uring_register, ring.ring_fd, IORING_REGISTER_ENABLE_RINGS, nullptr, 0) != 0) {
        // Saved before the cleanup, which could change errno.
        result = -errno;
        io_uring_queue_exit(&ring);
    }
    return result;
}

class StatusRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // More names than requests in flight at once, and every kind of answer.
        for (int i = 0; i < 150; ++i) {
            const std::string name = "file-" + std::to_string(i);
            // The sizes run from 0 to 149 × 37 = 5513 and all differ, so an answer stored under
            // the wrong name shows up.
            dir.writeFile("folder/" + name, std::string(static_cast<size_t>(i * 37), 'f'));
            names.push_back(name);
        }
        dir.makeDir("folder/inner");
        ASSERT_EQ(::symlink("inner", (dir / "folder/link").c_str()), 0);
        // The last three must fail: nothing is called "missing", file-1 is no folder, and 300
        // characters exceed the usual limit of 255 for a name.
        for (const std::string& name : {std::string("inner"), std::string("link"), std::string("missing"),
                                        std::string("file-1/below"), std::string(300, 'n')})
            names.push_back(name);
        folder = ::open((dir / "folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
    }
    void TearDown() override { ::close(folder); }

    // Every name examined through `ring`, compared with one plain statx each.
    void expectPlainAnswers(StatusRing& ring) {
        std::vector<const char*> pointers;
        for (const std::string& name : names) pointers.push_back(name.c_str());
        std::vector<struct statx> out(names.size());
        // Success is 0 and errno values are positive, so a slot that examine leaves at -2 fails
        // the comparison.
        std::vector<int> errors(names.size(), -2);
        ring.examine(folder, pointers, statusFlags, statusMask, out, errors);
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].substr(0, 20));
            struct statx plain {};
            const int error =
                ::statx(folder, names[i].c_str(), statusFlags, statusMask, &plain) == 0 ? 0 : errno;
            ASSERT_EQ(errors[i], error);
            if (error != 0) continue;
            EXPECT_EQ(out[i].stx_ino, plain.stx_ino);
            EXPECT_EQ(out[i].stx_mode, plain.stx_mode);
            EXPECT_EQ(out[i].stx_nlink, plain.stx_nlink);
            EXPECT_EQ(out[i].stx_size, plain.stx_size);
            EXPECT_EQ(out[i].stx_blocks, plain.stx_blocks);
            EXPECT_EQ(out[i].stx_mtime.tv_sec, plain.stx_mtime.tv_sec);
            EXPECT_EQ(out[i].stx_mtime.tv_nsec, plain.stx_mtime.tv_nsec);
        }
    }

    test::TempDir dir;
    std::vector<std::string> names;
    int folder = -1;
};

TEST_F(StatusRingTest, EveryWayGivesThePlainAnswers) {
    struct Case {
        const char* name;
        StatusRing::Setup setup;
        bool batches;
    };
    // The last field says whether the setup leaves a usable ring. A ring that refuses each request
    // still counts as one, and its answers must nevertheless be the plain ones.
    const Case cases[] = {
        {"the system's ring", StatusRing::systemSetup, true},
        {"no io_uring in the kernel", [](io_uring&, unsigned) { return -ENOSYS; }, false},
        {"io_uring refused", [](io_uring&, unsigned) { return -EPERM; }, false},
        {"no statx operation", [](io_uring&, unsigned) { return -EOPNOTSUPP; }, false},
        {"every request refused", ringRefusingStatus, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusRing ring(c.setup);
        if (c.batches && !ring.batches()) {
            // This machine refuses io_uring itself: the plain way is checked below anyway.
            std::printf("io_uring unavailable here; skipped: %s\n", c.name);
            continue;
        }
        EXPECT_EQ(ring.batches(), c.batches);
        expectPlainAnswers(ring);
        // A second round on the same ring: nothing is left over from the first.
        expectPlainAnswers(ring);
    }
}

// What a sandbox does: io_uring_setup answered with EPERM or ENOSYS by a seccomp filter.
TEST_F(StatusRingTest, ARefusingSystemFallsBackToPlainStatus) {
    // Shared by all the reads, which do not overlap: the main thread waits in join while the other
    // one uses it.
    std::vector<uint8_t> buffer(BulkAttributes::bufferSize);
    const auto recordsOf = [&](BulkAttributes::Function bulk) {
        DirectoryBatch batch;
        const int fd = DirectoryReader::open(dir / "folder");
        EXPECT_EQ(DirectoryReader::read(fd, false, buffer, batch, bulk), 0);
        ::close(fd);
        return std::pair(batch.entries, batch.names);
    };
    const auto plain = recordsOf(BulkAttributes::readPlain);
    // 150 files, one folder and one link. The three names that cannot be found are not part of the
    // listing.
    EXPECT_EQ(plain.first.size(), 152u);
    EXPECT_EQ(recordsOf(BulkAttributes::read), plain);
    for (const int error : {EPERM, ENOSYS}) {
        SCOPED_TRACE(error);
        bool filtered = false;
        bool batched = true;
        std::pair<std::vector<RawEntry>, std::vector<uint8_t>> refused;
        // A seccomp filter cannot be removed again, so it goes on a thread of its own and ends
        // with it, leaving the next error code a fresh start.
        std::thread sandboxed([&] {
            // Must come before the ring is asked for, or its setup would not meet the filter.
            filtered = test::refuseOnThisThread(SYS_io_uring_setup, error);
            if (!filtered) return;
            batched = StatusRing::forThisThread().batches();
            refused = recordsOf(BulkAttributes::read);
            expectPlainAnswers(StatusRing::forThisThread());
        });
        sandboxed.join();
        if (!filtered) GTEST_SKIP() << "no seccomp filter can be installed here";
        EXPECT_FALSE(batched);
        EXPECT_EQ(refused, plain);
    }
}

} // namespace
} // namespace pelx
