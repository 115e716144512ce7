// The UUID of a disk, read from udev's links for any mount made from a block device: only a link
// that leads to the very device the mount is made from names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

#include "Platform/Volumes/DiskUuid.h"
#include "Platform/Volumes/DiskUuids.h"
#include "Support/BlockNode.h"
#include "Support/FileChecks.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

namespace fs = std::filesystem;

MountTable::Entry mount(const std::string& type, const std::string& source, dev_t device) {
    MountTable::Entry entry;
    entry.major = ::major(device);
    entry.minor = ::minor(device);
    entry.mountPoint = "/media/u/Disk";
    entry.fsType = type;
    entry.source = source;
    return entry;
}

// Device nodes stand for the disks (only their kind and number are read); each case has a
// by-uuid folder of its own.
TEST(DiskUuidTest, OnlyALinkLeadingToTheMountedDeviceNamesIt) {
    const test::TempDir dir;
    const dev_t disk = makedev(8, 17), other = makedev(8, 33), unnamed = makedev(0, 61);
    const std::string node = dir / "dev/sdz1", otherNode = dir / "dev/sdz2";
    // A block node numbered as an unnamed device (a FUSE mount, a share, a memory file system).
    const std::string unnamedNode = dir / "dev/unnamed";
    // Named as the disk's node, in another folder: another device all the same.
    const std::string namesake = dir / "elsewhere/sdz1";
    const std::string character = dir / "dev/tty-like";
    const std::pair<std::string, dev_t> nodes[] = {
        {node, disk}, {otherNode, other}, {namesake, other}, {unnamedNode, unnamed}};
    for (const auto& [path, device] : nodes)
        if (const auto why = test::makeBlockNode(path, device)) GTEST_SKIP() << *why;
    ASSERT_EQ(::mknod(character.c_str(), S_IFCHR | 0600, disk), 0);

    const std::string uuid = "7A3C1B2E3C1AE6F1";
    struct Case {
        const char* name;
        MountTable::Entry entry;
        std::vector<std::pair<std::string, std::string>> links; ///< name, target
        std::optional<std::string> found;
    };
    const std::vector<Case> cases{
        {"a link to the device", mount("fuseblk", node, disk), {{uuid, node}}, uuid},
        {"udev's relative link among others",
         mount("fuseblk", node, disk),
         {{"4A1B-2C3D", otherNode}, {uuid, "../../../dev/sdz1"}, {"0F0F-0F0F", dir / "dev/gone"}},
         uuid},
        {"a link to another device only", mount("fuseblk", node, disk), {{uuid, otherNode}}, std::nullopt},
        {"a link to another device of the same name",
         mount("fuseblk", node, disk),
         {{uuid, namesake}},
         std::nullopt},
        {"a dangling link", mount("fuseblk", node, disk), {{uuid, dir / "dev/gone"}}, std::nullopt},
        {"a link to a character device of the same number",
         mount("fuseblk", node, disk),
         {{uuid, character}},
         std::nullopt},
        {"two links to the device",
         mount("fuseblk", node, disk),
         {{uuid, node}, {"4A1B-2C3D", node}},
         std::nullopt},
        {"a link whose name is no UUID", mount("fuseblk", node, disk), {{"My\\x20Disk", node}}, std::nullopt},
        // The source named at mount time now names another device.
        {"a source that is not the device mounted",
         mount("fuseblk", node, other),
         {{uuid, node}},
         std::nullopt},
        {"a source that is not a block device",
         mount("fuseblk", character, disk),
         {{uuid, node}},
         std::nullopt},
        {"a source that is not a path", mount("fuseblk", "sdz1", disk), {{uuid, node}}, std::nullopt},
        // Every kind made from a block device: the kernel's own as much as FUSE's.
        {"a vfat disk", mount("vfat", node, disk), {{"4A1B-2C3D", node}}, "4A1B-2C3D"},
        {"an ext4 disk", mount("ext4", node, disk), {{uuid, node}}, uuid},
        {"an ntfs3 disk", mount("ntfs3", node, disk), {{uuid, node}}, uuid},
        {"an ext4 disk, a link to another device only",
         mount("ext4", node, disk),
         {{uuid, otherNode}},
         std::nullopt},
        // Its source is any text its daemon chose, and its number is not the disk's.
        {"a plain FUSE file system", mount("fuse.sshfs", node, unnamed), {{uuid, node}}, std::nullopt},
        {"an unnamed device, its source a block node of its number",
         mount("tmpfs", unnamedNode, unnamed),
         {{uuid, unnamedNode}},
         std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string links = dir / ("cases/" + std::to_string(i) + "/by-uuid");
        fs::create_directories(links);
        for (const auto& [name, target] : c.links) fs::create_symlink(target, links + "/" + name);
        EXPECT_EQ(DiskUuid::of(c.entry, links), c.found) << c.name;
    }
    EXPECT_EQ(DiskUuid::of(mount("fuseblk", node, disk), dir / "no/by-uuid"), std::nullopt)
        << "no links folder";
}

// The kernel's own entry for a FUSE block mount names its disk: the mount is numbered as its block
// device. A real mount over a loop device, its server silent: nothing of the mount itself is asked.
TEST(DiskUuidTest, ARealFuseBlockMountIsNamedByTheLinkToItsDisk) {
    const test::TempDir dir;
    const std::string target = dir.makeDir("disk");
    test::PrivateMounts mounts;
    if (const auto why = mounts.mountSilentDisk(target)) GTEST_SKIP() << *why;
    // The calling thread's mounts: the private namespace is its own.
    const MountTable table = MountTable::parse(test::contentsOf("/proc/thread-self/mountinfo"));
    const auto entry = std::ranges::find(table.entries(), target, &MountTable::Entry::mountPoint);
    ASSERT_NE(entry, table.entries().end());
    fs::create_directories(dir / "by-uuid");
    fs::create_symlink(entry->source, dir / "by-uuid/4A1B-2C3D");
    EXPECT_EQ(DiskUuid::of(*entry, dir / "by-uuid"), "4A1B-2C3D");
}

// One run's UUIDs are read once while udev's links stay, and again once they change: a disk
// unplugged and another come as its device node, or none named. Each change is followed by an
// older modification time of its own, as udev's changes lie long before a run's asks: a change is
// told apart whatever the clock's grain.
TEST(DiskUuidTest, ARunsUuidsAreReadAgainOnceTheLinksChange) {
    const test::TempDir dir;
    const dev_t disk = makedev(8, 17);
    const std::string node = dir / "dev/sdz1", links = dir.makeDir("by-uuid");
    if (const auto why = test::makeBlockNode(node, disk)) GTEST_SKIP() << *why;
    time_t changed = 946684800; // 2000-01-01
    const auto age = [&] {
        const timespec times[2] = {{changed, 0}, {changed, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, links.c_str(), times, 0), 0);
        ++changed;
    };
    fs::create_symlink(node, links + "/4A1B-2C3D");
    age();
    DiskUuids uuids(links);
    const MountTable::Entry entry = mount("vfat", node, disk);
    EXPECT_EQ(uuids.of(entry), "4A1B-2C3D");
    EXPECT_EQ(uuids.of(entry), "4A1B-2C3D") << "read again, nothing changed";
    fs::rename(links + "/4A1B-2C3D", links + "/0F0F-0F0F");
    age();
    EXPECT_EQ(uuids.of(entry), "0F0F-0F0F") << "another disk as the device";
    EXPECT_EQ(uuids.of(mount("vfat", node, makedev(8, 33))), std::nullopt)
        << "a source that is not the device";
    fs::remove(links + "/0F0F-0F0F");
    age();
    EXPECT_EQ(uuids.of(entry), std::nullopt) << "named no more";
}

TEST(DiskUuidTest, AUuidIsLettersDigitsAndDashesOnly) {
    const std::pair<std::string, bool> cases[] = {
        {"7A3C1B2E3C1AE6F1", true},
        {"4A1B-2C3D", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {std::string(64, 'a'), true},
        {"", false},
        {std::string(65, 'a'), false},
        {"a b", false},
        {"../sda1", false},
        {"My\\x20Disk", false},
        {"\xc3\xa9t\xc3\xa9", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [text, wellFormed] : cases) EXPECT_EQ(DiskUuid::isWellFormed(text), wellFormed) << text;
}

} // namespace
} // namespace pelx
