/*
 * Runs BulkAttributes::read against real folders, mostly through DirectoryReader::read, which
 * calls it repeatedly and gathers the records in a DirectoryBatch. The results are compared with
 * what stat reports or with values known from how the entries were made. Other tests cover a tiny
 * buffer, the extended request that depends on the file system, and a folder whose entries may not
 * be examined.
 */
#include "Platform/Files/BulkAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileScanner/DirectoryReader.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// readAll leaves its error in lastError and its raw records in batch, so a test can inspect both
// after the call. Each call clears the batch first, and the returned map holds its own copies of
// the names.
class BulkAttributesTest : public ::testing::Test {
protected:
    // Every entry of the folder, read through the real bulk call with `bufferBytes`.
    std::map<std::string, RawEntry>
    readAll(const std::string& path, size_t bufferBytes = BulkAttributes::bufferSize, bool extended = false) {
        std::vector<uint8_t> buffer(bufferBytes);
        const int fd = DirectoryReader::open(path);
        EXPECT_GE(fd, 0);
        batch.clear();
        lastError = DirectoryReader::read(fd, extended, buffer, batch, BulkAttributes::read);
        ::close(fd);
        std::map<std::string, RawEntry> byName;
        for (const RawEntry& entry : batch.entries) {
            // emplace refuses a name that is already present, which exposes a record delivered
            // twice across two bulk calls.
            EXPECT_TRUE(byName.emplace(std::string(batch.name(entry)), entry).second) << "listed twice";
        }
        return byName;
    }

    test::TempDir dir;
    DirectoryBatch batch;
    int lastError = 0;
};

TEST_F(BulkAttributesTest, DescribesEveryKindOfEntry) {
    dir.writeFile("root/file.txt", std::string(5000, 'x'));
    dir.makeDir("root/folder");
    ASSERT_EQ(::symlink("nowhere", (dir / "root/broken").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "root/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::link((dir / "root/file.txt").c_str(), (dir / "root/second").c_str()), 0);
    // The bytes after "caf" are not valid UTF-8; names have to come through byte for byte.
    const std::string odd("caf\xe9\xff", 5);
    dir.writeFile("root/" + odd, "z");
    {
        // A sparse file: a megabyte of logical size with one block written.
        const int fd = ::open((dir / "root/sparse").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
        ASSERT_EQ(::pwrite(fd, "a", 1, 0), 1);
        ::close(fd);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "root/socket";
    // sun_path is a short fixed array, so a long temporary folder would not fit. The strict
    // comparison leaves room for the ending zero, and the socket checks are skipped otherwise.
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (haveSocket) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ::close(sock);

    const auto entries = readAll(dir / "root");
    EXPECT_EQ(lastError, 0);
    EXPECT_FALSE(entries.contains(".") || entries.contains(".."));
    struct stat own {};
    ASSERT_EQ(::stat((dir / "root/file.txt").c_str(), &own), 0);

    const RawEntry& file = entries.at("file.txt");
    EXPECT_EQ(file.objType, BulkAttributes::typeRegular);
    EXPECT_EQ(file.logicalSize, 5000);
    // st_blocks counts units of 512 bytes, whatever the block size of the file system.
    EXPECT_EQ(file.allocatedSize, own.st_blocks * 512);
    EXPECT_EQ(file.linkCount, 2u);
    EXPECT_EQ(file.fileID, own.st_ino);
    // The device packs the major number above 20 bits of minor: major 8, minor 1 gives 8388609.
    EXPECT_EQ(file.device, static_cast<int32_t>((major(own.st_dev) << 20) | minor(own.st_dev)));
    EXPECT_EQ(file.modified, own.st_mtim.tv_sec);
    // -1 means unknown, as the extended attributes were not requested.
    EXPECT_EQ(file.privateSize, -1);
    EXPECT_EQ(entries.at("second").fileID, file.fileID);

    const RawEntry& folder = entries.at("folder");
    EXPECT_EQ(folder.objType, BulkAttributes::typeDirectory);
    EXPECT_EQ(folder.linkCount, 1u); // no file attributes for a folder
    EXPECT_EQ(folder.logicalSize, 0);
    EXPECT_EQ(folder.mountStatus, 0u);

    EXPECT_EQ(entries.at("broken").objType, BulkAttributes::typeSymlink);
    // "nowhere" has seven bytes.
    EXPECT_EQ(entries.at("broken").logicalSize, 7); // the link's own size, never its target's
    EXPECT_EQ(entries.at("pipe").objType, BulkAttributes::typeFifo);
    if (haveSocket) {
        EXPECT_EQ(entries.at("socket").objType, BulkAttributes::typeSocket);
    }
    EXPECT_EQ(entries.at(odd).logicalSize, 1);
    EXPECT_EQ(entries.at("sparse").logicalSize, 1 << 20);
    EXPECT_LT(entries.at("sparse").allocatedSize, 1 << 20);
}

TEST_F(BulkAttributesTest, ContinuesWhereTheLastCallStopped) {
    std::set<std::string> names;
    for (int i = 0; i < 300; ++i) {
        // Suffixes of 0 to 39 letters vary the record length, so records end at different places
        // in the buffer. The names alone total 8240 bytes, far more than the 1024-byte buffer used
        // below.
        const std::string name = "entry-" + std::to_string(i) + std::string(i % 40, 'n');
        dir.writeFile("many/" + name);
        names.insert(name);
    }
    // Room for only a handful of records per call.
    const auto small = readAll(dir / "many", 1024);
    EXPECT_EQ(lastError, 0);
    // Comparing the count as well as the names catches repeated entries, which a set would hide.
    EXPECT_EQ(batch.entries.size(), 300u);
    std::set<std::string> seen;
    for (const auto& [name, entry] : small) seen.insert(name);
    EXPECT_EQ(seen, names);
}

TEST_F(BulkAttributesTest, ABufferTooSmallForOneRecordIsInvalid) {
    dir.writeFile("one/entry");
    std::vector<uint8_t> buffer(16);
    const int fd = DirectoryReader::open(dir / "one");
    EXPECT_EQ(BulkAttributes::read(fd, false, buffer.data(), buffer.size()), -1);
    // errno is checked before the descriptor is closed, since close may overwrite it.
    EXPECT_EQ(errno, EINVAL);
    ::close(fd);
}

TEST_F(BulkAttributesTest, ExtendedRequestFollowsTheFileSystem) {
    dir.writeFile("shared/file", std::string(10000, 'q'));
    struct statfs fs {};
    ASSERT_EQ(::statfs(dir.path().c_str(), &fs), 0);
    std::vector<uint8_t> buffer(BulkAttributes::bufferSize);
    const int fd = DirectoryReader::open(dir / "shared");
    const int count = BulkAttributes::read(fd, true, buffer.data(), buffer.size());
    ::close(fd);
    // Private size needs a file system with shared extents. Anything but Btrfs and XFS must refuse
    // with ENOTSUP instead of returning made-up sizes.
    if (fs.f_type != BTRFS_SUPER_MAGIC && fs.f_type != XFS_SUPER_MAGIC) {
        EXPECT_EQ(count, -1);
        EXPECT_EQ(errno, ENOTSUP);
        return;
    }
    if (count == -1) GTEST_SKIP() << "XFS without reflink";
    const auto entries = readAll(dir / "shared", BulkAttributes::bufferSize, true);
    // The exact amount depends on the file system, so it is only told apart from the -1 for
    // unknown.
    EXPECT_GE(entries.at("file").privateSize, 0);
}

TEST_F(BulkAttributesTest, AnEntryThatCannotBeExaminedCarriesItsError) {
    // The folder is opened as root, then read as nobody, who may not search it: the listing
    // still gives the names while every status call is refused.
    dir.writeFile("locked/inside");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    // Permission to list is checked at open, so the descriptor stays usable after the child gives
    // up its rights.
    const int fd = DirectoryReader::open(dir / "locked");
    ASSERT_GE(fd, 0);
    const pid_t child = ::fork();
    // The child leaves through _exit on each path, so it never runs the fixture's cleanup or
    // returns to the test runner. Exit code 3 means the rights could not be dropped, 4 that the
    // listing failed and 5 that the entry was wrong.
    if (child == 0) {
        // The group has to change first, because after setuid the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        std::vector<uint8_t> buffer(BulkAttributes::bufferSize);
        DirectoryBatch own;
        if (DirectoryReader::read(fd, false, buffer, own, BulkAttributes::read) != 0) ::_exit(4);
        // The type is still known although status was refused, because the directory listing
        // supplies it.
        const bool ok = own.entries.size() == 1 && own.name(own.entries[0]) == "inside" &&
                        own.entries[0].error == EACCES &&
                        own.entries[0].objType == BulkAttributes::typeRegular;
        ::_exit(ok ? 0 : 5);
    }
    ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace pelx
