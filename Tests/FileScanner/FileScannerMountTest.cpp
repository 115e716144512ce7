/*
 * Checks on real mounts where the scanner stops, and that shared blocks are measured on a file
 * system with clones. The fixture moves the process into its own mount namespace, keeps a list of
 * the mounts made and releases them in TearDown. A test mounts first, then scans and looks up
 * nodes by path. A boundary folder is still in the tree, but without children.
 */
#include "FileScanner/FileScanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "FileScanner/ScanFixtures.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Mounts made in a private mount namespace, so nothing is seen outside this test program;
// skipped where the machine allows no mounts.
class FileScannerMounts : public ::testing::Test {
protected:
    void SetUp() override {
        if (::unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
        // A new namespace keeps the sharing mode of the mounts it copies, and a mount made under a
        // shared one would also appear outside. The whole tree must therefore be private before
        // the first mount.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "mounts are shared";
    }
    void TearDown() override {
        // The last mount goes first, so one inside another is released before it, and MNT_DETACH
        // works even while something is in use. The fixture's members are destroyed after
        // TearDown, so dir outlives the mounts.
        for (auto it = mounted.rbegin(); it != mounted.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    }

    // A skip returns from this helper alone: the caller must test IsSkipped() and return, or it
    // would go on with an ordinary folder. A target is recorded after success, so TearDown never
    // releases a failed one.
    void mountOn(const char* source, const std::string& target, const char* type, unsigned long flags) {
        if (::mount(source, target.c_str(), type, flags, nullptr) != 0) {
            GTEST_SKIP() << "cannot mount: " << std::strerror(errno);
        }
        mounted.push_back(target);
    }

    ScanNode node(const ScanResult& result, const std::string& path) {
        const auto index = result.tree->index(path);
        EXPECT_TRUE(index.has_value()) << path;
        return index ? (*result.tree)[*index] : ScanNode{};
    }

    test::TempDir dir;
    std::vector<std::string> mounted;
};

TEST_F(FileScannerMounts, AnotherFileSystemIsABoundaryUnlessAllowed) {
    dir.writeFile("root/own", "o");
    const std::string other = dir.makeDir("root/other");
    mountOn("none", other, "tmpfs", 0);
    if (IsSkipped()) return;
    // Written after the mount, so that the file lands in the tmpfs; an earlier one would be hidden
    // beneath it. The stat below depends on the same order to give the tmpfs's device.
    dir.writeFile("root/other/inside", "i");
    struct stat st {};
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    const auto otherDevice = static_cast<int32_t>((major(st.st_dev) << 20) | minor(st.st_dev));

    struct Case {
        const char* what;
        bool stayOnDevice;
        std::set<int32_t> allowed;
        bool entered;
    };
    const Case cases[] = {
        {"default", true, {}, false},
        {"all devices", false, {}, true},
        {"allowed device", true, {otherDevice}, true},
    };
    for (const auto& c : cases) {
        ScanOptions options;
        options.stayOnDevice = c.stayOnDevice;
        options.allowedDevices = c.allowed;
        FileScanner scanner(dir / "root", options);
        const ScanResult result = scanner.run();
        test::expectConsistentTree(*result.tree);
        const ScanNode folder = node(result, other);
        EXPECT_EQ(folder.flags.contains(NodeFlags::boundary), !c.entered) << c.what;
        EXPECT_EQ(folder.childCount, c.entered ? 1 : 0) << c.what;
        EXPECT_EQ(result.files, c.entered ? 2 : 1) << c.what;
    }
}

TEST_F(FileScannerMounts, ABindMountIsABoundaryWhicheverPathIsMetFirst) {
    dir.writeFile("root/real/one", "1");
    dir.writeFile("root/real/two", "2");
    const std::string bind = dir.makeDir("root/bind");
    // A bind mount shows the same folder with the same device and inode numbers, so comparing
    // devices cannot reveal it.
    mountOn((dir / "root/real").c_str(), bind, nullptr, MS_BIND);
    if (IsSkipped()) return;
    // Several workers and repeated rounds can vary which path is reached first; the result must
    // not depend on it.
    for (const int workers : {1, 2, 4}) {
        for (int round = 0; round < 4; ++round) {
            ScanOptions options;
            options.workers = workers;
            const ScanResult result = FileScanner(dir / "root", options).run();
            EXPECT_EQ(node(result, dir / "root/real").childCount, 2);
            EXPECT_TRUE(node(result, bind).flags.contains(NodeFlags::boundary));
            EXPECT_EQ(node(result, bind).childCount, 0);
            EXPECT_EQ(result.files, 2);
        }
    }
    // Entering every mount, the folder is still read once, under whichever path came first.
    ScanOptions everywhere;
    everywhere.stayOnDevice = false;
    const ScanResult result = FileScanner(dir / "root", everywhere).run();
    EXPECT_EQ(result.files, 2);
    // Either path may win, so the sum is checked: 2 + 0 or 0 + 2, where reading both would give 4.
    EXPECT_EQ(node(result, dir / "root/real").childCount + node(result, bind).childCount, 2);
}

TEST_F(FileScannerMounts, SharedBlocksAreMeasuredOnAFileSystemThatClones) {
    // A small btrfs image, loop-mounted: where mkfs.btrfs or loop devices are missing, skipped.
    const std::string image = dir / "btrfs.img";
    const std::string mountPoint = dir.makeDir("btrfs");
    {
        const int fd = ::open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_EQ(::ftruncate(fd, 200 << 20), 0);
        ::close(fd);
    }
    if (std::system(("mkfs.btrfs -q '" + image + "' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "no mkfs.btrfs";
    if (std::system(("mount -o loop '" + image + "' '" + mountPoint + "' >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "cannot loop-mount";
    }
    // Mounted by a command instead of mountOn, so it has to be listed here for TearDown.
    mounted.push_back(mountPoint);

    const std::string root = mountPoint + "/root";
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    std::string content(300'000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7919 % 251);
    // Writes the bytes at half of size, then stretches the file to size. A size of 0 writes at the
    // start and skips the truncation, which would empty the file. For sparse, one byte lands at 4
    // MiB of 8 MiB, with holes around it. The caller closes the returned descriptor.
    auto write = [](const std::string& path, const std::string& bytes, off_t size) {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), size / 2), static_cast<ssize_t>(bytes.size()));
        if (size > 0) {
            EXPECT_EQ(::ftruncate(fd, size), 0);
        }
        return fd;
    };
    ::close(write(root + "/original", content, 0));
    ::close(write(root + "/unique", content.substr(0, 100'000), 0));
    ::close(write(root + "/sparse", "x", 8 << 20));
    {
        const int source = ::open((root + "/original").c_str(), O_RDONLY | O_CLOEXEC);
        const int clone = ::open((root + "/clone").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        // FICLONE makes clone refer to the blocks of original instead of copying them. The syncfs
        // after it writes out pending data, so that the scan finds blocks already allocated.
        ASSERT_EQ(::ioctl(clone, FICLONE, source), 0) << std::strerror(errno);
        ::syncfs(clone);
        ::close(clone);
        ::close(source);
    }

    const ScanResult result = FileScanner(root).run();
    EXPECT_TRUE(result.sharingMeasured);
    const ScanNode original = node(result, root + "/original");
    const ScanNode clone = node(result, root + "/clone");
    const ScanNode unique = node(result, root + "/unique");
    EXPECT_TRUE(original.flags.contains(NodeFlags::mayShareBlocks));
    EXPECT_TRUE(clone.flags.contains(NodeFlags::mayShareBlocks));
    // Each block of original is also held by clone, so removing original alone would free nothing.
    EXPECT_EQ(original.privateSize, 0);
    const auto& clones = result.tree->cloneIDs();
    const int32_t originalIndex = *result.tree->index(root + "/original");
    const int32_t cloneIndex = *result.tree->index(root + "/clone");
    ASSERT_TRUE(clones.contains(originalIndex) && clones.contains(cloneIndex));
    EXPECT_EQ(clones.at(originalIndex), clones.at(cloneIndex));
    EXPECT_FALSE(unique.flags.contains(NodeFlags::mayShareBlocks));
    // Storage is taken in whole blocks, so the figure may exceed the 100,000 bytes written.
    EXPECT_GE(unique.privateSize, 100'000);
    EXPECT_TRUE(node(result, root + "/sparse").flags.contains(NodeFlags::sparse));
    EXPECT_FALSE(unique.flags.contains(NodeFlags::sparse));
}

} // namespace
} // namespace pelx
