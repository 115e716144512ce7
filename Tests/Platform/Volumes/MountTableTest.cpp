#include <gtest/gtest.h>

#include "Platform/Volumes/MountTable.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(MountTableTest, ParsesFieldsAroundOptionalTagsAndDecodesEscapes) {
    const MountTable table = MountTable::parse(
        "28 1 254:0 / / rw,relatime shared:1 master:7 - ext4 /dev/vda rw,discard\n"
        "40 28 0:40 /@home /home/My\\040Files\\011tab rw - btrfs /dev/sdb1 rw,subvol=/@home\n"
        "41 28 8:1 /a\\134b /mnt/x ro,nosuid - vfat /dev/sdc1 rw\n");
    ASSERT_EQ(table.entries().size(), 3u);
    const auto& root = table.entries()[0];
    EXPECT_EQ(root.mountID, 28);
    EXPECT_EQ(root.parentID, 1);
    EXPECT_EQ(root.major, 254u);
    EXPECT_EQ(root.minor, 0u);
    EXPECT_EQ(root.mountPoint, "/");
    EXPECT_EQ(root.fsType, "ext4");
    EXPECT_EQ(root.source, "/dev/vda");
    const auto& home = table.entries()[1];
    EXPECT_EQ(home.mountPoint, "/home/My Files\ttab");
    EXPECT_EQ(home.root, "/@home");
    EXPECT_EQ(home.superOption("subvol"), "/@home");
    EXPECT_EQ(home.superOption("sub"), "");
    const auto& vfat = table.entries()[2];
    EXPECT_EQ(vfat.root, "/a\\b");
    EXPECT_TRUE(vfat.hasOption("ro"));
    EXPECT_TRUE(vfat.hasOption("nosuid"));
    EXPECT_FALSE(vfat.hasOption("rw"));
}

TEST(MountTableTest, SkipsMalformedLines) {
    const MountTable table = MountTable::parse("garbage\n"
                                               "x 1 8:1 / /a rw - ext4 /dev/sda1 rw\n"
                                               "5 1 81 / /b rw - ext4 /dev/sda1 rw\n"
                                               "6 1 8:1 / /c rw shared:1 ext4 /dev/sda1 rw\n"
                                               "\n"
                                               "7 1 8:1 / /d rw - ext4 /dev/sda1 rw");
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].mountPoint, "/d");
}

TEST(MountTableTest, DecodesOnlyCompleteOctalEscapes) {
    struct Case {
        const char* field;
        const char* decoded;
    };
    const Case cases[] = {{"a\\040b", "a b"}, {"\\134", "\\"},    {"end\\04", "end\\04"},
                          {"\\089", "\\089"}, {"\\\\040", "\\ "}, {"plain", "plain"}};
    for (const Case& c : cases) EXPECT_EQ(MountTable::decodeEscapes(c.field), c.decoded) << c.field;
}

TEST(MountTableTest, ParsesEachFieldOfOddButValidLines) {
    struct Case {
        const char* line;
        const char* mountPoint;
        const char* fsType;
        const char* source;
        const char* superOptions;
    };
    const Case cases[] = {
        // No optional fields, several, and every kind the kernel writes.
        {"1 0 8:1 / /a rw - ext4 /dev/sda1 rw", "/a", "ext4", "/dev/sda1", "rw"},
        {"1 0 8:1 / /a rw shared:1 master:2 propagate_from:3 unbindable - ext4 /dev/sda1 rw", "/a", "ext4",
         "/dev/sda1", "rw"},
        // A mount made with an empty source: two spaces, the super options stay in their place.
        {"1 0 0:5 / /t rw - tmpfs  rw,size=10k", "/t", "tmpfs", "", "rw,size=10k"},
        // No super options at all.
        {"1 0 0:5 / /t rw - tmpfs none", "/t", "tmpfs", "none", ""},
        // Newline, tab, space and backslash in a mount point, each written as an octal escape.
        {"1 0 8:1 / /new\\012line\\011tab\\040sp\\134bs rw - ext4 /dev/sda1 rw", "/new\nline\ttab sp\\bs",
         "ext4", "/dev/sda1", "rw"},
        // A backslash not followed by three octal digits is kept as it is.
        {"1 0 8:1 / /a\\b\\8\\12 rw - ext4 /dev/sda1 rw", "/a\\b\\8\\12", "ext4", "/dev/sda1", "rw"},
        // A mount point named "-" is not taken for the separator.
        {"1 0 8:1 / - rw - ext4 /dev/sda1 rw", "-", "ext4", "/dev/sda1", "rw"},
        // Escapes in the source and type are decoded too.
        {"1 0 0:9 / /s rw - fuse.my\\040fs host:/a\\040b rw", "/s", "fuse.my fs", "host:/a b", "rw"},
    };
    for (const Case& c : cases) {
        const MountTable table = MountTable::parse(c.line);
        ASSERT_EQ(table.entries().size(), 1u) << c.line;
        const auto& e = table.entries()[0];
        EXPECT_EQ(e.mountPoint, c.mountPoint) << c.line;
        EXPECT_EQ(e.fsType, c.fsType) << c.line;
        EXPECT_EQ(e.source, c.source) << c.line;
        EXPECT_EQ(e.superOptions, c.superOptions) << c.line;
    }
}

TEST(MountTableTest, SkipsLinesWithFieldsMissing) {
    const char* const lines[] = {
        "1 0 8:1 / /a rw - ext4",             // no source
        "1 0 8:1 / /a rw -",                  // nothing after the separator
        "1 0 8:1 / /a - ext4 /dev/sda1 rw",   // no options: the separator stands in their place
        "1 0 8:1 / /a rw ext4 /dev/sda1 rw",  // no separator
        "1 0 8: / /a rw - ext4 /dev/sda1 rw", // half a device number
        "1 0 8:1:2 / /a rw - ext4 /dev/sda1 rw",
        "-1x 0 8:1 / /a rw - ext4 /dev/sda1 rw",
        " ",
    };
    for (const char* line : lines) EXPECT_TRUE(MountTable::parse(line).entries().empty()) << line;
}

TEST(MountTableTest, ReadLeavesOutALastLineCutOffAndKeepsThousandsOfMounts) {
    test::TempDir dir;
    std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i + 2) + " 1 7:" + std::to_string(i) + " / /snap/app/" + std::to_string(i) +
                " ro,nodev shared:" + std::to_string(i) + " - squashfs /dev/loop" + std::to_string(i) +
                " ro,errors=continue\n";
    dir.writeFile("proc/self/mountinfo", text + "9999 1 8:2 / /cut rw - ext4 /dev/sd");
    const MountTable table = MountTable::read(dir / "proc");
    ASSERT_EQ(table.entries().size(), 5001u);
    EXPECT_EQ(table.entries().back().mountPoint, "/snap/app/4999");
    EXPECT_EQ(table.entries().back().source, "/dev/loop4999");
}

// Only the kinds the kernel serves alone answer; every other kind may hang, the home's own
// file system answering as it always did unless it waits on a server, a daemon or a host.
TEST(MountTableTest, OnlyKindsKnownToAnswerAreAskedDirectly) {
    struct Row {
        const char* kind;
        bool mayHang;
        bool mayHangAtHome;
    };
    const Row rows[] = {
        {"ext4", false, false},
        {"btrfs", false, false},
        {"vfat", false, false},
        {"exfat", false, false},
        {"ntfs3", false, false},
        {"squashfs", false, false},
        {"tmpfs", false, false},
        {"proc", false, false},
        {"cgroup2", false, false},
        {"fusectl", false, false},
        {"binfmt_misc", false, false},
        {"fuseblk", true, true},
        {"fuse", true, true},
        {"fuse.sshfs", true, true},
        {"fuse.ntfs-3g", true, true},
        {"fuse.gvfsd-fuse", true, true},
        {"nfs4", true, true},
        {"cifs", true, true},
        {"9p", true, true},
        {"virtiofs", true, true},
        {"vboxsf", true, true},
        {"ceph", true, true},
        {"autofs", true, true},
        {"overlay", true, false},
        {"ecryptfs", true, false},
        {"nsfs", true, false},
        {"", true, false},
        {"EXT4", true, false},
        {"fuseblk2", true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MountTable::mayHang(row.kind, false), row.mayHang) << row.kind;
        EXPECT_EQ(MountTable::mayHang(row.kind, true), row.mayHangAtHome) << row.kind << " holding the home";
    }
}

TEST(MountTableTest, TheHomesFileSystemIsFoundByTextAndByDevice) {
    const MountTable table = MountTable::parse("1 0 0:30 / / rw - overlay overlay rw\n"
                                               "2 1 0:31 / /home rw - ecryptfs /data rw\n"
                                               "3 1 0:31 / /mnt/again rw - ecryptfs /data rw\n"
                                               "4 1 0:32 / /home/u/remote rw - fuse.sshfs host: rw\n"
                                               "5 1 0:33 / /home/user rw - overlay overlay rw\n");
    const auto& e = table.entries();
    const std::string home = "/home/u";
    EXPECT_EQ(table.holding("/home/u/notes"), &e[1]);
    EXPECT_EQ(table.holding("/home/u/remote/x"), &e[3]);
    EXPECT_EQ(table.holding("/home/user"), &e[4]);
    EXPECT_FALSE(MountTable::parse("").holding("/"));
    // The home's mount, and another mount of the same file system, answer; "/" and a mount
    // whose name only starts like the home's do not; a FUSE mount inside the home never does.
    const bool holds[] = {false, true, true, false, false};
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(table.holdsHome(e[i], home), holds[i]) << e[i].mountPoint;
    EXPECT_FALSE(MountTable::mayHang(e[1].fsType, table.holdsHome(e[1], home)));
    EXPECT_TRUE(MountTable::mayHang(e[3].fsType, table.holdsHome(e[3], home)));
    EXPECT_FALSE(table.holdsHome(e[1], "relative/home"));
}

TEST(MountTableTest, ReadsTheProcessTable) {
    const MountTable table = MountTable::read("/proc");
    ASSERT_FALSE(table.entries().empty());
    bool hasRoot = false;
    for (const auto& e : table.entries()) hasRoot = hasRoot || e.mountPoint == "/";
    EXPECT_TRUE(hasRoot);
    EXPECT_TRUE(MountTable::read("/nonexistent-proc").entries().empty());
}

} // namespace
} // namespace pelx
