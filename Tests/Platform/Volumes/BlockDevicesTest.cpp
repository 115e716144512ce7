/*
 * Checks how a mount source such as /dev/sda1 becomes a UUID, a label and the removable and
 * internal flags. A fixture builds small /dev/disk and /sys trees from symlinks and one-line files
 * in a temporary folder, and both roots are passed to BlockDevices, so the expected answers do not
 * depend on the disks of the machine running the tests. Decoding is also tested by itself, because
 * the fixture's label links carry the same escapes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Volumes/BlockDevices.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

namespace fs = std::filesystem;

TEST(BlockDevicesTest, DecodesOnlyCompleteHexEscapesInLinkNames) {
    struct Case {
        const char* name;
        const char* decoded;
    };
    // An escape needs two hex digits, so "end\x2" stays as it is. In "\\x20" the first backslash
    // is not followed by x and is kept, while the second starts an escape, giving a backslash and
    // a space.
    const Case cases[] = {
        {"My\\x20Disk", "My Disk"},
        {"a\\x2fb", "a/b"},
        {"\\x5c", "\\"},
        {"UP\\x2F\\x2f", "UP//"},
        {"end\\x2", "end\\x2"},
        {"\\xZZ", "\\xZZ"},
        {"\\x", "\\x"},
        {"\\\\x20", "\\ "},
        {"\\xc3\\xa9t\\xc3\\xa9", "\xc3\xa9t\xc3\xa9"},
        {"plain-label", "plain-label"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BlockDevices::decodeLinkName(c.name), c.decoded) << c.name;
}

// /dev/disk and /sys fixtures: a SATA partition, a USB stick, a loop device, a mapped device on
// two disks (one of them removable) and a device whose slaves loop back to it.
class BlockDevicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // No dev/sda1 is ever created, so these links dangle: a lookup that needed the target to
        // exist would find nothing.
        link("dev/disk/by-uuid/AAAA", "../../sda1");
        link("dev/disk/by-label/Sys\\x20Disk", "../../sda1");
        link("dev/disk/by-uuid/BBBB", "../../sdb1");
        link("dev/disk/by-label/Stick\\x2fOne", "../../sdb1");
        link("dev/disk/by-uuid/CCCC", "../../loop7");
        // sda and sdb both hold "0" and differ in their device path, whereas sdc sits on an ata
        // path like sda and differs by its "1".
        disk("devices/pci0000:00/ata1/host0/block/sda", "0", "sda1");
        disk("devices/pci0000:00/usb2/2-1/block/sdb", "0", "sdb1");
        disk("devices/pci0000:00/ata2/block/sdc", "1", "sdc1");
        dir.writeFile("sys/devices/virtual/block/loop7/removable", "0\n");
        link("sys/class/block/loop7", "../../devices/virtual/block/loop7");
        mapped("dm-1", {"sda1", "sdc1"});
        mapped("dm-2", {"dm-2"});
    }

    void link(const std::string& relative, const std::string& target) {
        const std::string full = dir / relative;
        fs::create_directories(fs::path(full).parent_path());
        // Throws if the name already exists, so each link may be made only once per fixture.
        fs::create_symlink(target, full);
    }
    // The removable file belongs to the whole disk, one folder above the partition, so describing
    // sda1 means reading its parent.
    void disk(const std::string& path, const char* removable, const std::string& part) {
        dir.writeFile("sys/" + path + "/removable", std::string(removable) + "\n");
        dir.writeFile("sys/" + path + "/" + part + "/partition", "1\n");
        link("sys/class/block/" + part, "../../" + path + "/" + part);
        link("sys/class/block/" + fs::path(path).filename().string(), "../../" + path);
    }
    // Writes no removable file: only the slaves can tell what the device sits on.
    void mapped(const std::string& name, std::initializer_list<const char*> slaves) {
        dir.makeDir("sys/devices/virtual/block/" + name + "/slaves");
        link("sys/class/block/" + name, "../../devices/virtual/block/" + name);
        // Five steps up from the slaves folder lead back to sys.
        for (const char* slave : slaves)
            link("sys/devices/virtual/block/" + name + "/slaves/" + slave,
                 std::string("../../../../../class/block/") + slave);
    }

    test::TempDir dir;
};

TEST_F(BlockDevicesFixture, DescribesEachKindOfSource) {
    const BlockDevices devices(dir / "dev/disk", dir / "sys");
    struct Case {
        const char* source;
        std::optional<std::string> uuid;
        std::optional<std::string> label;
        // The flags are not opposites: a loop device has neither.
        bool removable;
        bool internal;
    };
    const Case cases[] = {
        {"/dev/sda1", "AAAA", "Sys Disk", false, true},
        {"/dev/sdb1", "BBBB", "Stick/One", true, false}, // on a USB bus
        {"/dev/sdc1", std::nullopt, std::nullopt, true, false},
        {"/dev/loop7", "CCCC", std::nullopt, false, false},      // virtual: neither
        {"/dev/dm-1", std::nullopt, std::nullopt, true, false},  // one of its disks is removable
        {"/dev/dm-2", std::nullopt, std::nullopt, false, false}, // slaves loop back: bounded
        {"/dev/nosuch9", std::nullopt, std::nullopt, false, false},
        {"server:/export", std::nullopt, std::nullopt, false, false},
        {"tmpfs", std::nullopt, std::nullopt, false, false},
        {"", std::nullopt, std::nullopt, false, false},
        {"/dev/", std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        const BlockDevices::Description d = devices.describe(c.source);
        EXPECT_EQ(d.uuid, c.uuid) << c.source;
        EXPECT_EQ(d.label, c.label) << c.source;
        EXPECT_EQ(d.isRemovable, c.removable) << c.source;
        EXPECT_EQ(d.isInternal, c.internal) << c.source;
    }
}

TEST(BlockDevicesTest, MissingFoldersDescribeNothing) {
    const BlockDevices devices("/nonexistent/dev/disk", "/nonexistent/sys");
    const BlockDevices::Description d = devices.describe("/dev/sda1");
    // Tests for absence: an empty string would fail here.
    EXPECT_FALSE(d.uuid);
    EXPECT_FALSE(d.label);
    EXPECT_FALSE(d.isRemovable);
    EXPECT_FALSE(d.isInternal);
}

} // namespace
} // namespace pelx
