/*
 * Checks the folder reader against real entries in temporary folders, with stat's answers as the
 * reference for several fields. Work runs in two steps: open turns a path into a descriptor, or
 * gives -1 with errno set, and read then appends entries and their name bytes to a batch and
 * returns 0 or an error number. An entry holds an offset into the batch's name bytes, so its name
 * can be found only through that batch. The caller owns the descriptor and closes it after
 * reading.
 */
#include "FileScanner/DirectoryReader.h"

#include <gtest/gtest.h>

#include <climits>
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

#include "Support/TempDir.h"

namespace pelx {
namespace {

// Fixture that keeps the batch and the last error as members, so a test can still look at them
// after readAll has returned the entries by name.
class DirectoryReaderRead : public ::testing::Test {
protected:
    // Every entry of the folder by name, read through the real reader.
    std::map<std::string, RawEntry> readAll(const std::string& path, bool extended = false) {
        const int fd = DirectoryReader::open(path);
        // Not an ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_GE(fd, 0);
        // read appends to the batch, so what an earlier call left there has to go first.
        batch.clear();
        lastError = DirectoryReader::read(fd, extended, batch);
        ::close(fd);
        std::map<std::string, RawEntry> byName;
        for (const RawEntry& entry : batch.entries) {
            EXPECT_TRUE(byName.emplace(std::string(batch.name(entry)), entry).second) << "listed twice";
        }
        return byName;
    }

    test::TempDir dir;
    DirectoryBatch batch;
    int lastError = 0;
};

TEST_F(DirectoryReaderRead, DescribesEveryKindOfEntry) {
    dir.writeFile("root/file.txt", std::string(5000, 'x'));
    dir.makeDir("root/folder");
    ASSERT_EQ(::symlink("nowhere", (dir / "root/broken").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "root/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::link((dir / "root/file.txt").c_str(), (dir / "root/second").c_str()), 0);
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
    // sun_path is a short fixed array and the path needs one more byte for its ending zero. Under
    // a long temporary folder the socket is left out and its check below is skipped.
    const bool haveSocket = socketPath.size() < sizeof address.sun_path;
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (haveSocket) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ::close(sock);

    batch.names = {'x', 'y'}; // names already in the batch are kept; offsets continue after them
    const int fd = DirectoryReader::open(dir / "root");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(DirectoryReader::read(fd, false, batch), 0);
    ::close(fd);
    EXPECT_EQ(batch.names[0], 'x');
    // The two names put in by hand take offsets 0 and 1, so the first entry's name starts at 2.
    EXPECT_EQ(batch.entries.front().nameOffset, 2);
    std::map<std::string, RawEntry> entries;
    for (const RawEntry& entry : batch.entries) entries.emplace(std::string(batch.name(entry)), entry);
    EXPECT_EQ(entries.size(), batch.entries.size()) << "listed twice";
    EXPECT_FALSE(entries.contains(".") || entries.contains(".."));
    struct stat own {};
    ASSERT_EQ(::stat((dir / "root/file.txt").c_str(), &own), 0);

    const RawEntry& file = entries.at("file.txt");
    EXPECT_EQ(file.objType, RawEntry::typeRegular);
    EXPECT_EQ(file.nameLength, 8);
    EXPECT_EQ(file.logicalSize, 5000);
    // st_blocks counts units of 512 bytes, whatever block size the file system uses.
    EXPECT_EQ(file.allocatedSize, own.st_blocks * 512);
    EXPECT_EQ(file.linkCount, 2u);
    EXPECT_EQ(file.fileID, own.st_ino);
    // The major number sits above 20 bits of minor: device 8:1 becomes 8 x 1,048,576 + 1 =
    // 8,388,609.
    EXPECT_EQ(file.device, static_cast<int32_t>((major(own.st_dev) << 20) | minor(own.st_dev)));
    EXPECT_EQ(file.modified, own.st_mtim.tv_sec);
    // The batch was read without the extended data, so the private size stays unknown.
    EXPECT_EQ(file.privateSize, -1);
    EXPECT_EQ(file.error, 0);
    EXPECT_EQ(entries.at("second").fileID, file.fileID);

    const RawEntry& folder = entries.at("folder");
    EXPECT_EQ(folder.objType, RawEntry::typeDirectory);
    EXPECT_EQ(folder.linkCount, 1u); // no file attributes for a folder
    EXPECT_EQ(folder.logicalSize, 0);
    EXPECT_EQ(folder.mountStatus, 0u);

    EXPECT_EQ(entries.at("broken").objType, RawEntry::typeSymlink);
    EXPECT_EQ(entries.at("broken").logicalSize, 7); // the link's own size, never its target's
    EXPECT_EQ(entries.at("pipe").objType, RawEntry::typeFifo);
    if (haveSocket) {
        EXPECT_EQ(entries.at("socket").objType, RawEntry::typeSocket);
    }
    EXPECT_EQ(entries.at(odd).logicalSize, 1); // name bytes kept exactly, invalid UTF-8 included
    EXPECT_EQ(entries.at("sparse").logicalSize, 1 << 20);
    EXPECT_LT(entries.at("sparse").allocatedSize, 1 << 20);
}

TEST_F(DirectoryReaderRead, AFolderLongerThanOneListingIsReadWhole) {
    std::set<std::string> names;
    for (int i = 0; i < 1500; ++i) {
        // About 60 KB of listing: several getdents64 calls.
        const std::string name = "entry-" + std::to_string(i) + std::string(i % 40, 'n');
        dir.writeFile("many/" + name);
        names.insert(name);
    }
    const auto entries = readAll(dir / "many");
    EXPECT_EQ(lastError, 0);
    // Counted on the batch itself, since a map or set of names would hide an entry listed twice.
    EXPECT_EQ(batch.entries.size(), names.size());
    std::set<std::string> seen;
    for (const auto& [name, entry] : entries) seen.insert(name);
    EXPECT_EQ(seen, names);
}

TEST_F(DirectoryReaderRead, SharingIsMeasuredOnlyWhereTheFileSystemTellsIt) {
    dir.writeFile("shared/file", std::string(10000, 'q'));
    struct statfs fs {};
    ASSERT_EQ(::statfs(dir.path().c_str(), &fs), 0);
    const auto entries = readAll(dir / "shared", true);
    EXPECT_EQ(lastError, 0);
    const RawEntry& file = entries.at("file");
    EXPECT_EQ(file.logicalSize, 10000);
    // Extended data is expected on btrfs and XFS alone. Elsewhere the fields must keep their
    // defaults, and asking for them must not turn into an error.
    if (fs.f_type != BTRFS_SUPER_MAGIC && fs.f_type != XFS_SUPER_MAGIC) {
        // Asked for, but not answerable here: the entry reads as without it.
        EXPECT_EQ(file.privateSize, -1);
        EXPECT_EQ(file.cloneID, 0u);
        EXPECT_EQ(file.extFlags, 0u);
        return;
    }
    if (file.privateSize == -1) GTEST_SKIP() << "XFS without reflink";
    EXPECT_GE(file.privateSize, 0);
}

TEST_F(DirectoryReaderRead, AnEntryThatCannotBeExaminedCarriesItsError) {
    // The folder is opened as root, then read as nobody, who may not search it: the listing
    // still gives the names while every status call is refused.
    dir.writeFile("locked/inside");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    struct stat inside {};
    ASSERT_EQ(::stat((dir / "locked/inside").c_str(), &inside), 0);
    const int fd = DirectoryReader::open(dir / "locked");
    ASSERT_GE(fd, 0);
    // Privileges are dropped in a child, because a process that has given up root this way cannot
    // take it back for later tests. Assertions made there would not reach the parent, so the
    // outcome travels as an exit code: 3 when the user cannot be changed, 4 for a failed listing,
    // 5 for a wrong entry.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the right to change the group is
        // gone.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        DirectoryBatch own;
        if (DirectoryReader::read(fd, false, own) != 0) ::_exit(4);
        // The type and the file ID are still known because the listing itself carries them; the
        // device would need the refused status call and stays 0.
        const bool ok = own.entries.size() == 1 && own.name(own.entries[0]) == "inside" &&
                        own.entries[0].error == EACCES && own.entries[0].objType == RawEntry::typeRegular &&
                        own.entries[0].fileID == inside.st_ino && own.entries[0].device == 0;
        ::_exit(ok ? 0 : 5);
    }
    ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DirectoryReaderRead, AListingErrorIsReturned) {
    // A descriptor that is no folder cannot be listed.
    dir.writeFile("plain", "p");
    const int fd = ::open((dir / "plain").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(DirectoryReader::read(fd, false, batch), ENOTDIR);
    ::close(fd);
    EXPECT_TRUE(batch.entries.empty());
}

class DirectoryReaderOpen : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(DirectoryReaderOpen, OpensPathsLongerThanThePathLimit) {
    std::string longPath;
    {
        std::string relative;
        int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        // Each level adds a slash and 200 letters, 201 bytes. The folders are made relative to a
        // descriptor of the level above, because the kernel refuses a path this long in a single
        // call.
        while (dir.path().size() + relative.size() < PATH_MAX + 200) {
            const std::string name(200, 'd');
            ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            relative += "/" + name;
        }
        // From the deepest folder this link leads to its parent, so going through it and down one
        // name arrives at the deepest folder again.
        ASSERT_EQ(::symlinkat("..", fd, "up"), 0);
        ::close(fd);
        longPath = dir.path() + relative;
    }
    // A plain open of the whole path would fail with ENAMETOOLONG, so the reader has to get there
    // in shorter steps.
    const int fd = DirectoryReader::open(longPath);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);

    // A link in the middle is followed; a link as the last component is refused.
    const int through = DirectoryReader::open(longPath + "/up/" + std::string(200, 'd'));
    EXPECT_GE(through, 0) << std::strerror(errno);
    if (through >= 0) ::close(through);
    EXPECT_EQ(DirectoryReader::open(longPath + "/up"), -1);
    EXPECT_EQ(errno, ENOTDIR); // Linux tests "is a folder" before "is a link"
}

TEST_F(DirectoryReaderOpen, RefusesLinksAndNonFolders) {
    dir.makeDir("real");
    dir.writeFile("file");
    ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
    struct Case {
        std::string path;
        int error;
    };
    // The link leads to a real folder and is refused all the same. It gives the same error as the
    // plain file, so errno does not tell a caller which of the two it met.
    const Case cases[] = {{dir / "link", ENOTDIR}, {dir / "file", ENOTDIR}, {dir / "missing", ENOENT}};
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryReader::open(c.path), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    const int fd = DirectoryReader::open(dir / "real");
    EXPECT_GE(fd, 0);
    ::close(fd);
}

} // namespace
} // namespace pelx
