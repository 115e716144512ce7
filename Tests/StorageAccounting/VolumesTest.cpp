/*
 * Checks how Volumes turns a mount table, device links, sysfs folders and capacities into a list
 * of volumes, and how it finds the volume that holds a path. The fixture builds a machine in a
 * temporary folder and hands it over through `sources`; a test alters that machine by rewriting
 * mountinfo or replacing `sources.space` before it calls Volumes. One mount's capacity query
 * blocks on a shared gate, which TearDown opens so that a query still waiting there can end. The
 * last two tests stand apart: one does arithmetic on a hand-filled VolumeInfo, the other reads the
 * running system.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "StorageAccounting/Volumes.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

namespace fs = std::filesystem;

// Lets a fake capacity query hang like a dead network server until the test lets it go.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    void release() {
        {
            // Held only while the flag changes: dropping the lock before notifying lets a woken
            // waiter take it at once.
            const std::lock_guard<std::mutex> gateGuard(lock);
            open = true;
        }
        opened.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> gateGuard(lock);
        // The predicate covers spurious wake-ups and a release that came first. Nothing sets
        // `open` back to false, so once released the gate lets every later waiter straight
        // through.
        opened.wait(gateGuard, [&] { return open; });
    }
};

// A machine of fixtures: mountinfo, /sys and /dev/disk under a temporary folder, mount points
// inside it (so paths can be resolved), and capacities from a table instead of statvfs.
class VolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[PATH_MAX];
        // The table and the expected paths need the resolved spelling, because the temporary
        // folder may itself be reached through a symbolic link and a resolved path would then
        // match no mount point. A failure here ends SetUp, and the test body does not run.
        ASSERT_NE(::realpath(dir.path().c_str(), buffer), nullptr);
        t = buffer;
        for (const char* folder : {"mnt/Data/sub", "mnt/Snapshots", "mnt/Bind", "mnt/Mount Point/inner/deep",
                                   "mnt/nas", "mnt/dead"})
            dir.makeDir(folder);
        dir.writeFile("mnt/Mount Point/inner/deep/file.txt", "x");
        dir.writeFile("mnt/Mount Point/top.txt", "x");

        const std::string m = t + "/mnt";
        // Each row gives mount id, parent id, device number, root inside the file system, mount
        // point and mount options, then after " - " the type, source and file system options. Row
        // 31 has row 30 as parent and the same mount point, so it covers row 30; \040 is an
        // escaped space. Rows 27 and 28 share device 0:40 and differ only in root, which makes
        // them two views of one btrfs. Row 41 covers row 39 and with it row 40 below.
        dir.writeFile("proc/self/mountinfo",
                      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                      "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
                      "24 22 0:22 / /sys rw - sysfs sysfs rw\n"
                      "25 22 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                      "26 22 8:3 / /boot rw - ext4 /dev/sda3 rw\n"
                      "27 22 0:40 /@data " +
                          m +
                          "/Data ro,relatime - btrfs /dev/sdb1 rw,subvol=/@data\n"
                          "28 22 0:40 /@snap " +
                          m +
                          "/Snapshots rw - btrfs /dev/sdb1 rw,subvol=/@snap\n"
                          "29 22 8:2 /home/u/shared " +
                          m +
                          "/Bind rw - ext4 /dev/sda2 rw\n"
                          "30 22 8:33 / " +
                          m +
                          "/Mount\\040Point rw - ext4 /dev/sdc1 rw\n"
                          "31 30 8:49 / " +
                          m +
                          "/Mount\\040Point rw - vfat /dev/sdd1 rw\n"
                          "32 31 253:0 / " +
                          m +
                          "/Mount\\040Point/inner rw - xfs /dev/dm-0 rw\n"
                          "33 22 0:50 / " +
                          m +
                          "/nas rw - nfs4 server:/export rw\n"
                          "34 22 0:51 / " +
                          m +
                          "/dead rw - cifs //server/dead rw\n"
                          "35 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                          "36 22 8:81 / /run/media/u/USB\\040Stick rw - exfat /dev/sdf1 rw\n"
                          "37 22 0:70 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                          "38 22 0:80 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                          "39 22 8:97 / /var/empty rw - ext4 /dev/sdg1 rw\n"
                          "40 39 8:98 / /var/empty/covered rw - ext4 /dev/sdg2 rw\n"
                          "41 22 8:99 / /var/empty rw - ext4 /dev/sdh1 rw\n");

        // The targets, such as dev/sda2, are not created, so these links dangle: a device can be
        // matched by the link's target name, not by opening it.
        link("dev/disk/by-uuid/1111-ROOT", "../../sda2");
        link("dev/disk/by-uuid/2222-DATA", "../../sdb1");
        link("dev/disk/by-uuid/3333-CRYPT", "../../dm-0");
        link("dev/disk/by-uuid/4444-USB", "../../sdf1");
        // The doubled backslash puts the four characters \x20 into the file name itself, the
        // escape udev uses for a space. The expected volume name is "My Data", so the reader has
        // to decode it.
        link("dev/disk/by-label/My\\x20Data", "../../sdb1");
        link("dev/disk/by-label/USB\\x20Stick", "../../sdf1");

        disk("devices/pci0000:00/ata1/block/sda", "0", {"sda2"});
        // Says "0" for removable yet sits below usb1, and the volume on it is expected to be
        // removable and not internal. sdf gets the same answer the other way round, from its "1"
        // on a path without usb.
        disk("devices/pci0000:00/usb1/1-1/block/sdb", "0", {"sdb1"});
        disk("devices/pci0000:00/ata2/block/sdc", "0", {"sdc1"});
        disk("devices/pci0000:00/ata3/block/sdd", "0", {"sdd1"});
        disk("devices/pci0000:00/ata4/block/sde", "0", {"sde2"});
        disk("devices/pci0000:00/mmc0/block/sdf", "1", {"sdf1"});
        dir.makeDir("sys/devices/virtual/block/dm-0/slaves");
        link("sys/class/block/dm-0", "../../devices/virtual/block/dm-0");
        // Four steps up from the slaves folder lead to sys/devices. Through this link the mapped
        // device dm-0 leads to a partition of an ata disk, which is why the volume on it is
        // expected to be internal.
        link("sys/devices/virtual/block/dm-0/slaves/sde2", "../../../../pci0000:00/ata4/block/sde/sde2");

        sources.procRoot = dir / "proc";
        sources.sysRoot = dir / "sys";
        sources.devDiskRoot = dir / "dev/disk";
        // Long enough that a loaded machine never takes an answering mount's thread for a silent
        // disk; the dead one costs it once a test.
        sources.networkTimeout = std::chrono::seconds(3);
        auto table = std::make_shared<std::map<std::string, FileSystemSpace>>(spaces());
        // The callback holds its own references and captures no `this`, since a query left hanging
        // on the gate may still be running after the fixture is gone.
        auto gate = gate_;
        const std::string dead = m + "/dead";
        sources.space = [table, gate, dead](const std::string& path) -> std::optional<FileSystemSpace> {
            // The dead mount has no entry in the table either, so even after the gate opens its
            // query ends with no capacity.
            if (path == dead) gate->wait();
            const auto it = table->find(path);
            if (it == table->end()) return std::nullopt;
            return it->second;
        };
    }

    // Runs after a failed assertion too. The gate's wait has no time limit, so a query left
    // blocked there would otherwise never end.
    void TearDown() override { gate_->release(); }

    // Total, available and the read-only flag for each mount point. The two btrfs subvolumes
    // repeat the same numbers, as do "/" and its bind. The USB stick is read-only here but rw in
    // mountinfo, and Data the reverse; both are expected to come out read-only, so either source
    // is enough.
    std::map<std::string, FileSystemSpace> spaces() const {
        const std::string m = t + "/mnt";
        return {{"/", {1000, 400, false}},
                {"/boot", {100, 50, false}},
                {"/dev/shm", {100, 100, false}},
                {m + "/Data", {5000, 1000, false}},
                {m + "/Snapshots", {5000, 1000, false}},
                {m + "/Bind", {1000, 400, false}},
                {m + "/Mount Point", {300, 30, false}},
                {m + "/Mount Point/inner", {200, 20, false}},
                {m + "/nas", {9000, 9000, false}},
                {"/run/media/u/USB Stick", {64, 0, true}},
                {"/var/empty", {0, 0, false}}};
    }

    // The target is stored as written and need not exist; a relative one counts from the link's
    // own folder. A link that is already there makes create_symlink throw.
    void link(const std::string& relative, const std::string& target) {
        const std::string full = dir / relative;
        fs::create_directories(fs::path(full).parent_path());
        fs::create_symlink(target, full);
    }

    // A disk folder with its partitions, and the /sys/class/block links to them.
    void disk(const std::string& path, const std::string& removable,
              std::initializer_list<const char*> parts) {
        // Only the disk folder gets this file, so for a partition such as sda2 the answer has to
        // be found one folder up.
        dir.writeFile("sys/" + path + "/removable", removable + "\n");
        const std::string name = fs::path(path).filename();
        for (const char* part : parts) {
            dir.writeFile("sys/" + path + "/" + part + "/partition", "1\n");
            // Two steps up from sys/class/block is sys, so sda2 leads to
            // sys/devices/pci0000:00/ata1/block/sda/sda2. The bus can be read from that resolved
            // path.
            link(std::string("sys/class/block/") + part, "../../" + path + "/" + part);
        }
        link("sys/class/block/" + name, "../../" + path);
    }

    test::TempDir dir;
    // The resolved path of `dir`. Build expected paths from this one, as the mount table does.
    std::string t;
    VolumeSources sources;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The order follows names, not paths: Data comes after "Mount Point" because its label makes it
// "My Data". Capitals sort before small letters, so "inner" and "nas" come last.
TEST_F(VolumesTest, ListsOneVolumePerVisibleFileSystemStartupFirstThenByName) {
    const std::vector<VolumeInfo> volumes = Volumes::mounted(sources);
    std::vector<std::string> paths;
    for (const auto& v : volumes) paths.push_back(v.path);
    const std::string m = t + "/mnt";
    // Hidden: pseudo file systems, /boot, /snap, /run/user, the bind of a subfolder, the second
    // btrfs subvolume, the mount stacked over, the nested mount under a stacked-over mount, the
    // network mount that does not answer, and the file system reporting no capacity.
    EXPECT_EQ(paths, (std::vector<std::string>{"/", m + "/Mount Point", m + "/Data", "/run/media/u/USB Stick",
                                               m + "/Mount Point/inner", m + "/nas"}));
}

TEST_F(VolumesTest, OrdersNamesAsComposedTextAndKeepsCanonicallyEqualNamesInMountOrder) {
    const std::string composed = "\xC3\xA9t\xC3\xA9";     // "été" with precomposed é
    const std::string decomposed = "e\xCC\x81te\xCC\x81"; // the same text, e + combining acute
    const std::string m = t + "/mnt";
    std::string table = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    // Serves as mount id, minor number and device suffix at once. The values 16 to 19 stay clear
    // of the root's id 22, and the different device numbers keep the four mounts from being merged
    // into one volume.
    int minor = 16;
    for (const std::string& name : {std::string("zeta"), composed, decomposed, std::string("Zed")}) {
        dir.makeDir("mnt/" + name);
        table += std::to_string(minor) + " 22 8:" + std::to_string(minor) + " / " + m + "/" + name +
                 " rw - ext4 /dev/sdx" + std::to_string(minor) + " rw\n";
        ++minor;
    }
    dir.writeFile("proc/self/mountinfo", table);
    // Every mount gets a capacity, so none can drop out of the list for lack of one.
    sources.space = [](const std::string&) { return std::optional<FileSystemSpace>({100, 50, false}); };

    std::vector<std::string> names;
    for (const auto& v : Volumes::mounted(sources)) names.push_back(v.name);
    // Byte order would put the decomposed name before "zeta" and split the two spellings.
    EXPECT_EQ(names, (std::vector<std::string>{"/", "Zed", "zeta", composed, decomposed}));
}

TEST_F(VolumesTest, DescribesEachVolumeFromDevDiskSysAndCapacity) {
    struct Expected {
        std::string path;
        std::string name;
        std::optional<std::string> uuid;
        std::string format;
        int64_t total;
        int64_t available;
        bool internal, removable, readOnly, startup, network;
    };
    const std::string m = t + "/mnt";
    // Rows stand in the order of the list. "/Mount Point" has no uuid because no by-uuid link
    // names sdd1, the device of the covering mount; its vfat also comes from that mount. "inner"
    // has a uuid but no label, so its name is the last folder of its path.
    const Expected table[] = {
        {"/", "/", "1111-ROOT", "ext4", 1000, 400, true, false, false, true, false},
        {m + "/Mount Point", "Mount Point", std::nullopt, "vfat", 300, 30, true, false, false, false, false},
        {m + "/Data", "My Data", "2222-DATA", "btrfs", 5000, 1000, false, true, true, false, false},
        {"/run/media/u/USB Stick", "USB Stick", "4444-USB", "exfat", 64, 0, false, true, true, false, false},
        {m + "/Mount Point/inner", "inner", "3333-CRYPT", "xfs", 200, 20, true, false, false, false, false},
        {m + "/nas", "nas", std::nullopt, "nfs4", 9000, 9000, false, false, false, false, true},
    };
    const std::vector<VolumeInfo> volumes = Volumes::mounted(sources);
    // Must stop the test on a mismatch, because the loop indexes `table` by the position in
    // `volumes`.
    ASSERT_EQ(volumes.size(), std::size(table));
    for (size_t i = 0; i < volumes.size(); ++i) {
        const VolumeInfo& v = volumes[i];
        const Expected& e = table[i];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(v.path, e.path);
        EXPECT_EQ(v.name, e.name);
        EXPECT_EQ(v.uuid, e.uuid);
        EXPECT_EQ(v.id(), e.uuid ? *e.uuid : e.path);
        EXPECT_EQ(v.format, e.format);
        EXPECT_EQ(v.total, e.total);
        EXPECT_EQ(v.available, e.available);
        // Both figures are expected to be equal here, which leaves nothing purgeable.
        EXPECT_EQ(v.availableForImportantUsage, e.available);
        EXPECT_EQ(v.purgeable(), 0);
        EXPECT_EQ(v.isInternal, e.internal);
        EXPECT_EQ(v.isRemovable, e.removable);
        EXPECT_EQ(v.isReadOnly, e.readOnly);
        EXPECT_EQ(v.isStartup, e.startup);
        EXPECT_EQ(v.isNetwork, e.network);
    }
}

TEST_F(VolumesTest, ContainingFindsTheVolumeOfTheInnermostVisibleMount) {
    const std::string m = t + "/mnt";
    struct Case {
        std::string path;
        std::optional<std::string> volume;
    };
    // The first path lies below both "/Mount Point" and "/Mount Point/inner", and the deeper mount
    // wins. The last one does not exist and gives nothing, although "/" would hold it by its
    // spelling.
    const Case cases[] = {
        {m + "/Mount Point/inner/deep/file.txt", m + "/Mount Point/inner"},
        {m + "/Mount Point/top.txt", m + "/Mount Point"},
        {m + "/Snapshots", m + "/Data"}, // another subvolume of the same btrfs
        {m + "/Data/sub", m + "/Data"},
        {m + "/Bind", "/"}, // a bind of a subfolder belongs to its file system's volume
        {t + "/proc", "/"}, // the fixture's folders themselves lie on "/"
        {m + "/missing", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<VolumeInfo> v = Volumes::containing(c.path, sources);
        ASSERT_EQ(v.has_value(), c.volume.has_value()) << c.path;
        if (v) {
            EXPECT_EQ(v->path, *c.volume) << c.path;
        }
    }
}

TEST_F(VolumesTest, AnswersAtAsksOnlyTheMountHoldingThePathAndNeverWaitsForADeadOne) {
    const std::string m = t + "/mnt";
    // The gate stays closed through all the cases, so the two dead paths must be given up on while
    // their query hangs. Paths need not exist: "/nowhere/at/all" is judged by the mount "/" that
    // would hold it.
    const std::pair<std::string, bool> cases[] = {
        {m + "/dead/never/made/file", false}, // the hanging server: left after the time-out
        {m + "/dead", false},
        {m + "/deadline/x", true},             // a sibling whose name only begins the same
        {m + "/nas/share", true},              // a network mount that answers
        {m + "/Mount Point/inner/deep", true}, // local: never asked
        {"/nowhere/at/all", true},
    };
    for (const auto& [path, answers] : cases) EXPECT_EQ(Volumes::answersAt(path, sources), answers) << path;
}

// A volume counts as holding the home, and answers without being asked, only at its own mount
// point: one listed where the table shows no mount now (unmounted since) is judged by its kind,
// though the home's mount holds its path. The kind is one not known to answer, as the home's may be.
TEST_F(VolumesTest, AnsweringTakesAVolumeForTheHomesOnlyAtItsOwnMountPoint) {
    const std::string homes = t + "/mnt/Data";
    dir.writeFile("proc/self/mountinfo", "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                         "23 22 8:17 / " +
                                             homes + " rw - jfs /dev/sdb1 rw\n");
    test::ScopedEnvironment environment;
    environment.set("HOME", homes + "/u");
    // The list carries its own mutex because a query may run on another thread than the test's.
    auto asked = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
    sources.space = [asked](const std::string& path) -> std::optional<FileSystemSpace> {
        const std::lock_guard<std::mutex> askedGuard(asked->first);
        asked->second.push_back(path);
        return std::nullopt;
    };
    const auto volume = [](const std::string& path, const char* format) {
        VolumeInfo v;
        v.path = path;
        v.format = format;
        return v;
    };
    // The second and third volumes have the same kind and differ only in path. The third lies
    // inside the home folder but is no mount point in the table, so it has to be asked, and the
    // callback's empty answer makes it false.
    const std::vector<VolumeInfo> volumes{volume("/", "ext4"), volume(homes, "jfs"),
                                          volume(homes + "/u/disk", "jfs")};
    EXPECT_EQ(Volumes::answering(volumes, sources), (std::vector<bool>{true, true, false}));
    const std::lock_guard<std::mutex> askedGuard(asked->first);
    // A single recorded query shows that "/" and the home's volume were accepted without being
    // asked; asking them would have made them false as well.
    EXPECT_EQ(asked->second, std::vector<std::string>{homes + "/u/disk"});
}

TEST_F(VolumesTest, InfoDescribesTheVisibleMountAtExactlyThatPoint) {
    const std::string m = t + "/mnt";
    // The trailing slash must not matter, and vfat tells the covering mount from the ext4 one
    // beneath it.
    const std::optional<VolumeInfo> stacked = Volumes::info(m + "/Mount Point/", sources);
    ASSERT_TRUE(stacked);
    EXPECT_EQ(stacked->format, "vfat");
    // "/" holds this path, but info wants a mount at exactly this point and does not fall back to
    // the one above.
    EXPECT_FALSE(Volumes::info(m + "/nowhere", sources));
    EXPECT_FALSE(Volumes::info("/var/empty", sources)); // no capacity
}

TEST_F(VolumesTest, StartupVolumeIsReadOnlyOnlyWhenItReallyIs) {
    for (const bool readOnly : {false, true}) {
        auto table = spaces();
        // Changes a copy made afresh in each round. Mountinfo keeps "/" at rw, so the capacity's
        // flag alone decides the result.
        table["/"].isReadOnly = readOnly;
        sources.space = [table](const std::string& path) -> std::optional<FileSystemSpace> {
            const auto it = table.find(path);
            return it == table.end() ? std::nullopt : std::optional<FileSystemSpace>(it->second);
        };
        const std::vector<VolumeInfo> volumes = Volumes::mounted(sources);
        ASSERT_FALSE(volumes.empty());
        EXPECT_TRUE(volumes[0].isStartup);
        EXPECT_EQ(volumes[0].isReadOnly, readOnly);
    }
}

TEST_F(VolumesTest, AStuckNetworkMountIsNotAskedAgainWhileItsQueryHangs) {
    const std::string m = t + "/mnt";
    // Both rounds run with the gate closed, so the second listing starts while the first one's
    // query may still be blocked.
    for (int round = 0; round < 2; ++round) {
        for (const VolumeInfo& v : Volumes::mounted(sources)) EXPECT_NE(v.path, m + "/dead");
    }
    gate_->release();
}

// What the main thread reads: no network or FUSE file system is asked, the answering ones of the
// last full reading stay as read, and one no longer in the mount table goes.
TEST_F(VolumesTest, LocalAsksNoMountThatMayHangAndKeepsTheLastReadOnes) {
    const std::string m = t + "/mnt";
    const std::vector<VolumeInfo> full = Volumes::mounted(sources);
    // Without the answering network mount in the full reading, the comparisons below would prove
    // nothing about keeping it.
    ASSERT_TRUE(std::ranges::any_of(full, [&](const VolumeInfo& v) { return v.path == m + "/nas"; }));
    auto asked = std::make_shared<std::vector<std::string>>();
    // Put in place after the full reading, so `asked` records only what local() queries. The
    // capture copies the old callback before the assignment, so the wrapper calls that one and not
    // itself.
    sources.space = [asked, space = sources.space](const std::string& path) {
        asked->push_back(path);
        return space(path);
    };
    std::vector<VolumeInfo> withoutNas = full;
    std::erase_if(withoutNas, [&](const VolumeInfo& v) { return v.path == m + "/nas"; });
    // A network volume that was read earlier but whose path has no row in the mount table, which
    // is how an unmounted share looks.
    VolumeInfo unmounted = full.back();
    unmounted.path = m + "/gone";
    unmounted.format = "nfs4";
    std::vector<VolumeInfo> lastRead = full;
    lastRead.push_back(unmounted);

    // With no earlier reading the network mount is left out. With one, as in the next line, it
    // returns unchanged while the unmounted volume is dropped.
    EXPECT_EQ(Volumes::local({}, sources), withoutNas);
    EXPECT_EQ(Volumes::local(lastRead, sources), full);
    for (const std::string& path : *asked) {
        EXPECT_NE(path, m + "/nas");
        EXPECT_NE(path, m + "/dead");
    }
    // Keeps the loop above from passing on an empty list: the local mounts must have been asked.
    EXPECT_FALSE(asked->empty());
}

// Mounts covered by a later mount on a folder above them, a hanging FUSE daemon, a file system
// whose capacity cannot be read, a hidden tmpfs, and thousands of snap images.
TEST_F(VolumesTest, CoveredMountsHangingFuseAndFailingCapacityOnALongTable) {
    const std::string m = t + "/mnt";
    // Row 51 mounts over Data after row 50 was mounted at Data/sub, which hides row 50 and its
    // child, row 52. The tmpfs row has two spaces where its source would stand, an empty field
    // that must not shift the ones after it.
    std::string text = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "50 22 8:17 / " +
                       m +
                       "/Data/sub rw - ext4 /dev/sdb1 rw\n"
                       "51 22 8:33 / " +
                       m +
                       "/Data rw - ext4 /dev/sdc1 rw\n"
                       "52 50 8:49 / " +
                       m +
                       "/Data/sub/x rw - ext4 /dev/sdd1 rw\n"
                       "53 22 0:60 / " +
                       m +
                       "/dead rw - fuse.gocryptfs gocryptfs rw\n"
                       "54 22 8:65 / " +
                       m +
                       "/Mount\\040Point rw - ext4 /dev/sde1 rw\n"
                       "55 22 0:62 / " +
                       m + "/Snapshots rw - tmpfs  rw\n";
    // Ids run from 100 to 3099, clear of the rows above.
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(100 + i) + " 22 7:" + std::to_string(i) + " / /snap/app" + std::to_string(i) +
                "/1 ro shared:9 - squashfs /dev/loop" + std::to_string(i) + " ro\n";
    dir.writeFile("proc/self/mountinfo", text);
    fs::create_directory_symlink(m + "/Data/sub", t + "/toSub");

    const std::string dead = m + "/dead";
    const std::string failing = m + "/Mount Point";
    auto gate = gate_;
    sources.space = [gate, dead, failing](const std::string& path) -> std::optional<FileSystemSpace> {
        if (path == dead) {
            // Bounded, so a fault shows as a failed expectation rather than a stuck test.
            std::unique_lock<std::mutex> gateGuard(gate->lock);
            // Ten times the three-second network time-out, so a caller that gives up in time never
            // sees the end of it. One that waits it out gets a capacity, and the dead mount then
            // turns up in the list.
            gate->opened.wait_for(gateGuard, std::chrono::seconds(30), [&] { return gate->open; });
        }
        if (path == failing) return std::nullopt;
        // The tmpfs gets a capacity like the others, so it is its kind that keeps it off the list.
        return FileSystemSpace{1000, 500, false};
    };

    std::vector<std::string> paths;
    for (const VolumeInfo& v : Volumes::mounted(sources)) paths.push_back(v.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/", m + "/Data"}));

    struct Case {
        std::string path;
        std::optional<std::string> volume;
        std::string format;
    };
    // Dots and symbolic links have to be resolved before a mount is looked for: by spelling alone,
    // toSub lies on "/". Where the holding mount has no capacity the answer is nothing, not the
    // volume above it.
    const Case cases[] = {
        {m + "/Data/sub", m + "/Data", "ext4"}, // the mount once at Data/sub lies under Data's
        {m + "/Data/sub/../sub", m + "/Data", "ext4"}, {t + "/toSub", m + "/Data", "ext4"},
        {m + "/Snapshots", m + "/Snapshots", "tmpfs"}, // not listed, still the volume holding it
        {m + "/Mount Point", std::nullopt, ""},        // no capacity
        {m + "/Data/none", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<VolumeInfo> v = Volumes::containing(c.path, sources);
        ASSERT_EQ(v.has_value(), c.volume.has_value()) << c.path;
        if (v) {
            EXPECT_EQ(v->path, *c.volume) << c.path;
            EXPECT_EQ(v->format, c.format) << c.path;
        }
    }
    gate_->release();
}

TEST_F(VolumesTest, EmptyWhenNothingCanBeRead) {
    // With no mountinfo to open, the list is empty and the host's own table is not used instead.
    sources.procRoot = dir / "absent";
    EXPECT_TRUE(Volumes::mounted(sources).empty());
}

// More is available than the total, so used would be 100 - 150 and is held at 0, while the free
// fraction is not capped: 150 / 100 = 1.5. Purgeable is 170 - 150 = 20. With no uuid set, the id
// is the path.
TEST(VolumeInfoTest, DerivedValues) {
    VolumeInfo v;
    v.path = "/media/x";
    v.total = 100;
    v.available = 150;
    v.availableForImportantUsage = 170;
    EXPECT_EQ(v.used(), 0);
    EXPECT_EQ(v.purgeable(), 20);
    EXPECT_DOUBLE_EQ(v.freeFraction(), 1.5);
    EXPECT_EQ(v.id(), "/media/x");
    EXPECT_EQ(v.scanRoot(), "/media/x");
    // A total of zero must give 0.0 instead of dividing by it.
    v.total = 0;
    EXPECT_EQ(v.freeFraction(), 0.0);
}

// Uses the default sources, so it claims only what should hold on a normal machine. The temporary
// folder may lie on a tmpfs, which containing() can return though mounted() leaves it out.
TEST(VolumesLiveTest, TheRunningSystemHasAStartupVolumeHoldingTheTemporaryFolder) {
    const std::vector<VolumeInfo> volumes = Volumes::mounted();
    ASSERT_FALSE(volumes.empty());
    EXPECT_TRUE(volumes[0].isStartup);
    EXPECT_GE(volumes[0].total, 1);
    test::TempDir dir;
    const std::optional<VolumeInfo> v = Volumes::containing(dir.path());
    ASSERT_TRUE(v);
    EXPECT_GE(v->total, 1);
}

} // namespace
} // namespace pelx
