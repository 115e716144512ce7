/*
 * Feeds mount table text in the format of Linux mountinfo to MountTable and checks the parsed
 * entries, the lines it drops and the decoding of octal escapes. A last test reads the real table
 * under /proc, so it needs a Linux system with that directory mounted.
 */
#include <gtest/gtest.h>

#include "Platform/MountTable.h"

namespace pelx {
namespace {

TEST(MountTableTest, ParsesFieldsAroundOptionalTagsAndDecodesEscapes) {
    // The number of tags before the lone "-" varies: two in the first line, none in the others.
    // Fields after it must be found from the dash, not by a fixed position.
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
    // Option names must match in full, so "sub" does not find "subvol".
    EXPECT_EQ(home.superOption("sub"), "");
    const auto& vfat = table.entries()[2];
    EXPECT_EQ(vfat.root, "/a\\b");
    EXPECT_TRUE(vfat.hasOption("ro"));
    EXPECT_TRUE(vfat.hasOption("nosuid"));
    // The entry has "ro" among its mount options and "rw" only after the dash. hasOption looks at
    // the former, so the two sets must stay apart.
    EXPECT_FALSE(vfat.hasOption("rw"));
}

TEST(MountTableTest, SkipsMalformedLines) {
    // The middle lines each break one rule: a mount ID that is no number, a device without a
    // colon, and a missing dash. The last line is valid and must be read although no newline ends
    // it.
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
    // An escape is a backslash and three octal digits. In \089 the 8 is not octal, so the text
    // stays. In \\040 the first backslash starts no escape and is kept, then \040 becomes a space.
    const Case cases[] = {{"a\\040b", "a b"}, {"\\134", "\\"},    {"end\\04", "end\\04"},
                          {"\\089", "\\089"}, {"\\\\040", "\\ "}, {"plain", "plain"}};
    for (const Case& c : cases) EXPECT_EQ(MountTable::decodeEscapes(c.field), c.decoded) << c.field;
}

TEST(MountTableTest, ReadsTheProcessTable) {
    const MountTable table = MountTable::read("/proc");
    ASSERT_FALSE(table.entries().empty());
    bool hasRoot = false;
    for (const auto& e : table.entries()) hasRoot = hasRoot || e.mountPoint == "/";
    EXPECT_TRUE(hasRoot);
    // A table that cannot be read gives no entries rather than an exception.
    EXPECT_TRUE(MountTable::read("/nonexistent-proc").entries().empty());
}

} // namespace
} // namespace pelx
