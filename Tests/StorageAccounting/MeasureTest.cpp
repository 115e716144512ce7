/*
 * Checks how Measure::item turns a path into sizes, a file count, a time and a file ID, and how an
 * estimate of recoverable space follows from them. The measuring tests build real items in a
 * TempDir, pin modification times after the items exist, and compare the result with lstat or with
 * totals worked out by hand. Permission checks run in a forked child that gives up root and
 * answers through its exit code. The estimate tests touch no files: they fill a Measurement by
 * hand or build ranges directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Measure.h"
#include "Support/FileChecks.h"
#include "Support/FolderChain.h"
#include "Support/OpenFileLimit.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::setModified;

Date at(int64_t seconds) { return Date(std::chrono::seconds(seconds)); }

// Uses lstat so that a link yields its own metadata. A failed call is reported with the path but
// does not end the test.
struct stat lstatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(MeasureTest, NonFolderItemsAreMeasuredFromTheirOwnMetadata) {
    test::TempDir dir;
    const std::string file = dir.writeFile("one-byte", "x");
    const std::string folder = dir.makeDir("folder");
    dir.writeFile("folder/inside", std::string(10000, 'y'));
    const std::string link = dir / "link-to-folder";
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The three times differ, so a time taken from the wrong item cannot match.
    setModified(file, 1'700'000'000);
    setModified(link, 1'600'000'000);
    setModified(fifo, 1'500'000'000);

    struct Case {
        std::string path;
        int64_t logical;
        int64_t modified;
    };
    // A symbolic link's logical size is the length of its target text, here the folder's path, and
    // not the 10000 bytes stored inside that folder.
    const Case cases[] = {
        {file, 1, 1'700'000'000},
        {link, static_cast<int64_t>(folder.size()), 1'600'000'000}, // the link, not the folder
        {fifo, 0, 1'500'000'000},                                   // never opened, so never blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<Measurement> m = Measure::item(c.path);
        ASSERT_TRUE(m);
        const struct stat st = lstatOf(c.path);
        EXPECT_FALSE(m->isDirectory);
        EXPECT_EQ(m->files, 1);
        EXPECT_EQ(m->logical, c.logical);
        // st_blocks counts units of 512 bytes whatever the file system's own block size, so 8
        // blocks are 4096 bytes.
        EXPECT_EQ(m->allocated, static_cast<int64_t>(st.st_blocks) * 512);
        EXPECT_EQ(m->fileID, st.st_ino);
        EXPECT_EQ(m->modified, at(c.modified));
        EXPECT_FALSE(m->incomplete);
        // ext4 and tmpfs share no blocks: no private size, so the estimate is the allocation.
        EXPECT_EQ(m->privateSize, -1);
    }
    // A missing path gives no measurement at all, which keeps it apart from an empty item.
    EXPECT_FALSE(Measure::item(dir / "missing"));
}

// A socket and a device node are measured from their metadata alone, as is a FIFO, alone or
// inside a folder: none of them is ever opened (a device can act on being opened).
TEST(MeasureTest, SocketsAndDeviceNodesAreNeverOpened) {
    test::TempDir dir;
    dir.makeDir("folder");
    const std::string content = dir.writeFile("folder/content", std::string(5000, 'z'));
    std::vector<std::string> specials;
    // The empty prefix puts the nodes beside the folder, to be measured one by one. The second
    // round puts them inside it, where they are seen only through the folder's totals.
    for (const char* place : {"", "folder/"}) {
        const std::string socketPath = dir / (std::string(place) + "socket");
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, so a long temporary path must stop the test before the copy.
        // The strict comparison leaves room for the ending zero, which comes from the zeroed
        // address because copy writes none.
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        // Binding creates the socket's node in the file system, and the node stays there after the
        // descriptor is closed.
        ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(s);
        specials.push_back(socketPath);
        const std::string fifo = dir / (std::string(place) + "fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // A terminal-like character device; only root may make one.
        const std::string device = dir / (std::string(place) + "tty");
        // Where mknod is not permitted the device is left out and the rest of the test still runs.
        if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(5, 0)) == 0) specials.push_back(device);
    }
    for (const std::string& path : specials) {
        if (path.find("/folder/") != std::string::npos) continue;
        const std::optional<Measurement> m = Measure::item(path);
        ASSERT_TRUE(m) << path;
        EXPECT_FALSE(m->isDirectory) << path;
        EXPECT_EQ(m->files, 1) << path;
        EXPECT_EQ(m->privateSize, -1) << path;
        EXPECT_FALSE(Measure::privateSize(path)) << path;
    }
    const std::optional<Measurement> folder = Measure::item(dir / "folder");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory);
    // Only the regular file adds to the totals. The special nodes count as no files here, although
    // a socket measured alone gives 1.
    EXPECT_EQ(folder->logical, 5000);
    EXPECT_EQ(folder->files, 1);
    EXPECT_FALSE(folder->incomplete);
}

// The direct call signals absence with an empty result, where the privateSize field of a
// Measurement holds -1.
TEST(MeasureTest, PrivateSizeIsAbsentWhereTheFileSystemDoesNotTellOrTheItemIsNoRegularFile) {
    test::TempDir dir;
    const std::string file = dir.writeFile("file", "data");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    for (const std::string& path : {file, fifo, link, dir.path(), dir / "missing"})
        EXPECT_FALSE(Measure::privateSize(path)) << path;
}

TEST(MeasureTest, FolderTotalsComeFromAScanOfIt) {
    test::TempDir dir;
    const std::string root = dir.makeDir("root");
    dir.writeFile("root/a", std::string(5000, 'a'));
    dir.writeFile("root/sub/b", std::string(3000, 'b'));
    dir.writeFile("root/sub/deeper/c", "c");
    // The target text "a" is one byte long, so the link adds 1 to the logical size.
    ASSERT_EQ(::symlink("a", (root + "/link").c_str()), 0);
    // Times are set once everything exists, because creating an entry changes the modification
    // time of its parent folder.
    setModified(root + "/a", 1'000);
    setModified(root + "/sub/b", 3'000);
    setModified(root + "/sub/deeper/c", 2'000);
    setModified(root + "/link", 1'500);
    setModified(root + "/sub/deeper", 9'000); // a folder's own time does not count
    setModified(root + "/sub", 9'000);
    setModified(root, 2'500);

    const std::optional<Measurement> m = Measure::item(root);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isDirectory);
    // The files are a, sub/b and sub/deeper/c; inside a folder the link is not counted.
    EXPECT_EQ(m->files, 3);
    EXPECT_EQ(m->logical, 5000 + 3000 + 1 + 1); // the link's own length counts too
    // Sums the three files and the link only, so blocks taken by the folders themselves must not
    // appear in the total.
    int64_t allocated = 0;
    for (const char* p : {"a", "sub/b", "sub/deeper/c", "link"})
        allocated += lstatOf(root + "/" + p).st_blocks * 512;
    EXPECT_EQ(m->allocated, allocated);
    // The newest of 1'000, 3'000, 2'000 and 1'500 wins; the 9'000 on the subfolders is ignored.
    EXPECT_EQ(m->modified, at(3'000));
    EXPECT_EQ(m->fileID, lstatOf(root).st_ino);
    EXPECT_FALSE(m->incomplete);
    EXPECT_EQ(m->privateSize, -1);
}

// With no item inside to supply a newest time, the folder's own modification time is used instead.
TEST(MeasureTest, AnEmptyFolderHasItsOwnTime) {
    test::TempDir dir;
    const std::string root = dir.makeDir("empty");
    setModified(root, 4'000);
    const std::optional<Measurement> m = Measure::item(root);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isDirectory);
    EXPECT_EQ(m->files, 0);
    EXPECT_EQ(m->logical, 0);
    EXPECT_FALSE(m->incomplete);
    EXPECT_EQ(m->modified, at(4'000));
}

// Runs `body` in a child that has dropped root, so permissions apply; returns its exit code.
int asNobody(const std::function<int()>& body) {
    const pid_t child = ::fork();
    // _exit ends the child without unwinding the stack, so the parent's TempDir is not destroyed a
    // second time from here.
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Code 100 reports that either call failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 101 stands for a child that did not exit normally, so a crash cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Lets another user pass through the folders above `path` (the test run's private area).
void openPathForOthers(const std::string& path) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string area = tmp ? std::string(tmp) : std::string();
    const std::string top = area.substr(0, area.rfind('/'));
    for (std::string p = path; p.size() >= top.size() && p.starts_with(top); p = p.substr(0, p.rfind('/')))
        ::chmod(p.c_str(), 0755);
}

TEST(MeasureTest, AFolderReadOnlyInPartGivesThePartialTotalsMarkedIncomplete) {
    test::TempDir dir;
    const std::string root = dir.makeDir("partly");
    dir.writeFile("partly/readable", std::string(700, 'r'));
    dir.writeFile("partly/locked/hidden", std::string(9000, 'h'));
    // The child runs as another user, so it can reach the locked part only if the folders leading
    // there are open to it.
    openPathForOthers(root);
    ::chmod((root + "/readable").c_str(), 0644);
    ::chmod((root + "/locked").c_str(), 0);
    // Expectations recorded in the child would be lost with it, so each check has its own exit
    // code. The right totals are the 700 readable bytes and one file, without the 9000 hidden
    // bytes.
    const int code = asNobody([&] {
        const std::optional<Measurement> m = Measure::item(root);
        if (!m) return 1;
        if (!m->incomplete) return 2;
        if (m->logical != 700 || m->files != 1) return 3;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // A folder that cannot be listed still gives a measurement, with zero totals and the
    // incomplete mark, unlike a missing path.
    const int unreadableRoot = asNobody([&] {
        const std::optional<Measurement> m = Measure::item(root + "/locked");
        if (!m) return 1;
        if (!m->isDirectory || !m->incomplete || m->files != 0 || m->logical != 0 || m->privateSize != -1)
            return 2;
        return 0;
    });
    EXPECT_EQ(unreadableRoot, 0);
}

TEST(MeasureTest, AFolderChainThousandsDeepIsMeasuredWhole) {
    test::TempDir dir;
    // At two bytes a level or more, the full path exceeds 12'000 bytes, beyond the 4096 Linux
    // accepts in one call, so the bottom cannot be reached by its full path.
    const test::FolderChain chain(dir.path(), "chain", 6'000);
    // Far fewer descriptors than levels, a few measurements' worth.
    const test::OpenFileLimit limit(200);
    const std::optional<Measurement> measured = Measure::item(chain.path());
    ASSERT_TRUE(measured.has_value());
    EXPECT_FALSE(measured->incomplete);
    EXPECT_EQ(measured->files, chain.files());
    EXPECT_EQ(measured->logical, chain.logicalBytes());
}

// The maximum is the allocated size and the minimum is the private size, capped at the maximum:
// 4096 of 8192 gives 4096 to 8192, and 10000 of 8192 gives 8192 twice. A private size of -1 means
// unknown and makes both ends the allocated size.
TEST(RecoverableEstimateTest, RangeFromPrivateAndAllocatedSize) {
    struct Case {
        int64_t privateSize;
        int64_t allocated;
        RecoverableEstimate expected;
    };
    const Case cases[] = {
        {-1, 8192, {8192, 8192}},   {0, 8192, {0, 8192}},       {10000, 8192, {8192, 8192}},
        {4096, 8192, {4096, 8192}}, {8192, 8192, {8192, 8192}}, {-1, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        Measurement m;
        m.privateSize = c.privateSize;
        m.allocated = c.allocated;
        EXPECT_EQ(m.recoverable(), c.expected) << c.privateSize << " of " << c.allocated;
    }
}

TEST(RecoverableEstimateTest, KeepsMinimumAtMostMaximumAlsoInSums) {
    // The minimum yields to the maximum, not the reverse: 10 and 5 become 5 and 5.
    const RecoverableEstimate lowered(10, 5);
    EXPECT_EQ(lowered.minimum, 5);
    EXPECT_EQ(lowered.maximum, 5);
    EXPECT_TRUE(lowered.isExact());
    // The ends add separately, 0 + 5 and 10 + 5, so adding an exact amount to a range leaves it a
    // range.
    const RecoverableEstimate sum = RecoverableEstimate(0, 10) + RecoverableEstimate(5, 5);
    EXPECT_EQ(sum, RecoverableEstimate(5, 15));
    EXPECT_FALSE(sum.isExact());
    EXPECT_EQ(RecoverableEstimate::zero(), RecoverableEstimate(0, 0));
}

// Expected texts are built with ByteFormat::string, so this fixes how sizes are joined and not how
// one size is written.
TEST(RecoverableEstimateTest, TextIsOneSizeWhenExactElseARange) {
    EXPECT_EQ(RecoverableEstimate::zero().text(), ByteFormat::string(0));
    EXPECT_EQ(RecoverableEstimate(2'000'000, 2'000'000).text(), ByteFormat::string(2'000'000));
    EXPECT_EQ(RecoverableEstimate(0, 2'000'000).text(),
              ByteFormat::string(0) + " to " + ByteFormat::string(2'000'000));
}

} // namespace
} // namespace pelx
