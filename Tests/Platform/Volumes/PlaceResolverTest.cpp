#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "Platform/Volumes/PlaceResolver.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using platform::PlaceResolver;
using Place = PlaceResolver::Place;

void link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
}

TEST(PlaceResolverTest, FollowsEveryLinkToWherePathLeads) {
    test::TempDir root;
    const std::string& r = root.path();
    root.makeDir("home/Documents");
    root.makeDir("disk/cache");
    root.writeFile("disk/file", "x");
    link(r + "/home", r + "/homeLink");           // absolute
    link("../disk/cache", r + "/home/cacheLink"); // relative to its folder
    link(r + "/home/cacheLink", r + "/chain");    // a link to a link
    link(r + "/disk/gone", r + "/dangling");      // leads nowhere yet
    link(r + "/loopB", r + "/loopA");             // a loop
    link(r + "/loopA", r + "/loopB");
    const uid_t me = ::geteuid();
    struct Case {
        std::string path;
        std::optional<Place> expected;
    };
    const Case cases[] = {
        {r + "/home/Documents", Place{r + "/home/Documents", true, true, me}},
        {r + "/homeLink/Documents/", Place{r + "/home/Documents", true, true, me}},
        {r + "/home/cacheLink", Place{r + "/disk/cache", true, true, me}},
        {r + "/chain/sub/new", Place{r + "/disk/cache/sub/new", false, false, me}},
        // ".." after a link climbs from where the link leads, as the kernel does.
        {r + "/home/cacheLink/../file", Place{r + "/disk/file", true, false, me}},
        {r + "/homeLink/./Documents/../..", Place{r, true, true, me}},
        {r + "/dangling", Place{r + "/disk/gone", false, false, me}},
        {r + "/disk/file/inside", Place{r + "/disk/file/inside", false, false, me}},
        {"/", Place{"/", true, true, 0}},
        {r + "/loopA", std::nullopt},
        {r + "/loopA/x", std::nullopt},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
    };
    PlaceResolver resolver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(resolver.resolve(c.path), c.expected);
    }
}

// A batch's work grows with the folders it meets, not with how deep its paths lie: a path under a
// folder walked before is looked at from there (a script naming hundreds of paths in one deep
// folder once walked every folder above it again for each).
TEST(PlaceResolverTest, APathUnderAFolderWalkedBeforeIsLookedAtFromThere) {
    test::TempDir root;
    std::string deep = root.path();
    for (int i = 0; i < 200; ++i) deep += "/d";
    std::filesystem::create_directories(deep);
    PlaceResolver resolver;
    ASSERT_TRUE(resolver.resolve(deep)->isFolder);
    const size_t walked = resolver.steps();
    for (int i = 0; i < 100; ++i) {
        const std::string path = deep + "/file" + std::to_string(i);
        EXPECT_EQ(resolver.resolve(path), (Place{path, false, false, ::geteuid()}));
    }
    // Each: the deep folder found by its text, then the one new name.
    EXPECT_LE(resolver.steps() - walked, 100u * 3);
}

// A script names many files in folders this machine lacks: once a name is found missing in a real
// folder, a path through it is missing from there, its owner that folder's, with no look at the
// disk (each once cost a look at the missing name and one at its folder).
TEST(PlaceResolverTest, APathThroughANameFoundMissingIsNotLookedAtAgain) {
    test::TempDir root;
    const std::string other = root.makeDir("other");
    test::giveToUnprivileged(other);
    const struct {
        std::string folder;
        uid_t owner;
    } cases[] = {{root.path(), ::geteuid()}, {other, test::unprivilegedUid()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        PlaceResolver resolver;
        const std::string gone = c.folder + "/gone";
        ASSERT_EQ(resolver.resolve(gone), (Place{gone, false, false, c.owner}));
        const size_t walked = resolver.steps();
        for (int i = 0; i < 100; ++i) {
            const std::string path = gone + "/file" + std::to_string(i);
            EXPECT_EQ(resolver.resolve(path), (Place{path, false, false, c.owner}));
            EXPECT_EQ(resolver.resolve(gone + "/sub/../more" + std::to_string(i)),
                      (Place{gone + "/more" + std::to_string(i), false, false, c.owner}));
        }
        // Each: the path's folders tried by their text, down to the real one holding the missing
        // name, and nothing on the disk.
        EXPECT_LE(resolver.steps() - walked, 100u * (3 + 4));
    }
}

// A word naming a path many folders past the last real one (a list of paths joined by ":", read
// whole) finds the deepest folder walked before by halves, not by trying each folder of its text.
TEST(PlaceResolverTest, TheFolderWalkedBeforeIsFoundInAFewLooksHoweverFarPastItAPathGoes) {
    test::TempDir root;
    std::string deep = root.path();
    for (int i = 0; i < 100; ++i) deep += "/d";
    std::filesystem::create_directories(deep);
    PlaceResolver resolver;
    ASSERT_TRUE(resolver.resolve(deep)->isFolder);
    std::string far = deep + "/gone";
    for (int i = 0; i < 100; ++i) far += "/f";
    const size_t walked = resolver.steps();
    for (int i = 0; i < 100; ++i) {
        const std::string path = far + std::to_string(i);
        EXPECT_EQ(resolver.resolve(path), (Place{path, false, false, ::geteuid()}));
    }
    // Each: its last few folders, then by halves down to the deep one; "gone" was found missing.
    EXPECT_LE(resolver.steps() - walked, 100u * 16);
}

TEST(PlaceResolverTest, OwnerIsThePlacesOrThatOfTheFolderItWouldBeMadeIn) {
    test::TempDir root;
    const std::string other = root.makeDir("other");
    test::giveToUnprivileged(other);
    link(other, root / "linked");
    PlaceResolver resolver;
    const struct {
        std::string path;
        uid_t owner;
    } cases[] = {
        {other, test::unprivilegedUid()},
        {root / "linked/not/made", test::unprivilegedUid()},
        {root / "mine", ::geteuid()},
        {root.path(), ::geteuid()},
    };
    for (const auto& c : cases) {
        const std::optional<Place> place = resolver.resolve(c.path);
        ASSERT_TRUE(place) << c.path;
        EXPECT_EQ(place->owner, c.owner) << c.path;
    }
}

// A dead network server makes every look at its mount block without end: such a mount is asked
// once, off the thread, and a path through it is left unresolved when it does not answer.
TEST(PlaceResolverTest, APathThroughAMountThatDoesNotAnswerIsLeftUnresolved) {
    test::TempDir root;
    const std::string dead = root.makeDir("dead");
    const std::string alive = root.makeDir("alive");
    root.makeDir("alive/inside");
    root.makeDir("local");
    link(dead + "/x", root / "local/toDead");
    root.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          "2 1 0:50 / " +
                                              dead +
                                              " rw - nfs4 server:/dead rw\n"
                                              "3 1 0:51 / " +
                                              alive + " rw - fuse.sshfs me@host: rw\n");
    std::vector<std::string> asked;
    PlaceResolver resolver(PlaceResolver::Sources{
        .procRoot = root / "proc",
        .space = [&](const std::string& mountPoint) -> std::optional<FileSystemSpace> {
            asked.push_back(mountPoint);
            if (mountPoint == dead) return std::nullopt;
            return FileSystemSpace{1, 1, false};
        },
        .timeout = std::chrono::seconds(60),
    });
    EXPECT_EQ(resolver.resolve(dead + "/sub"), std::nullopt);
    EXPECT_EQ(resolver.resolve(root / "local/toDead"), std::nullopt);
    EXPECT_EQ(resolver.resolve(dead), std::nullopt);
    const std::optional<Place> answering = resolver.resolve(alive + "/inside");
    ASSERT_TRUE(answering);
    EXPECT_EQ(answering->path, alive + "/inside");
    const std::optional<Place> local = resolver.resolve(root / "local");
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isFolder);
    // Each mount that may hang is asked once; a local one never.
    EXPECT_EQ(asked, (std::vector<std::string>{dead, alive}));
}

// A resolver given no query asks no mount that may hang: each reads as silent at once, also while
// another thread's query of that mount still runs, as the start's resolver must never wait.
TEST(PlaceResolverTest, WithoutAQueryNoMountThatMayHangIsAskedOrWaitedFor) {
    test::TempDir root;
    const std::string disk = root.makeDir("disk");
    root.makeDir("disk/inside");
    root.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          "2 1 0:50 / " +
                                              disk + " rw - fuse.sshfs me@host: rw\n");
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, released = false;
    const FileSystemSpace::Query stuck = [&](const std::string&) {
        std::unique_lock hold(lock);
        started = true;
        changed.notify_all();
        changed.wait(hold, [&] { return released; });
        return std::optional(FileSystemSpace{1, 1, false});
    };
    const auto release = [&] {
        const std::lock_guard hold(lock);
        released = true;
        changed.notify_all();
    };
    std::thread asking([&] {
        (void)FileSystemSpace::within({{disk, 2, 0, 50}}, std::chrono::minutes(5), stuck);
    });
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return started; });
    }
    // Should the resolver wait for that query, a fault fails the test instead of hanging it.
    std::thread watchdog([&] {
        std::unique_lock hold(lock);
        if (!changed.wait_for(hold, std::chrono::seconds(10), [&] { return released; })) {
            released = true;
            changed.notify_all();
        }
    });
    PlaceResolver resolver(
        PlaceResolver::Sources{.procRoot = root / "proc", .space = {}, .timeout = std::chrono::minutes(5)});
    resolver.askAtOnce({disk + "/inside"});
    const std::optional<Place> place = resolver.resolve(disk + "/inside");
    bool waited = false;
    {
        const std::lock_guard hold(lock);
        waited = released;
    }
    release();
    watchdog.join();
    asking.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(place, std::nullopt);
}

// A silent FUSE mount detached, its query still hanging, and a disk mounted at the same place
// (`fuseblk`, as NTFS and exFAT disks show): the disk is asked and a path inside it resolves,
// never taken as silent for the mount it replaced (a cleanup there would be told there is no
// Trash). Each table is another moment of the one place; the first query hangs until the end.
TEST(PlaceResolverTest, APlaceIsAskedAfreshOnceAnotherMountIsThere) {
    test::TempDir root;
    const std::string disk = root.makeDir("disk");
    root.makeDir("disk/inside");
    root.writeFile("silent/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                            "2 1 0:50 / " +
                                                disk + " rw - fuse pelx-silent rw\n");
    root.writeFile("replaced/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                              "3 1 7:0 / " +
                                                  disk + " rw - fuseblk /dev/loop0 rw\n");
    // Shared with the queries' threads, which outlive the test.
    struct Server {
        std::mutex lock;
        std::condition_variable changed;
        int calls = 0;
        bool released = false;
    };
    const auto server = std::make_shared<Server>();
    const FileSystemSpace::Query space = [server](const std::string&) -> std::optional<FileSystemSpace> {
        std::unique_lock hold(server->lock);
        if (++server->calls > 1) return FileSystemSpace{1, 1, false};
        server->changed.notify_all();
        server->changed.wait(hold, [&] { return server->released; });
        return std::nullopt;
    };
    const auto resolve = [&](const std::string& procRoot, std::chrono::milliseconds timeout) {
        PlaceResolver resolver(
            PlaceResolver::Sources{.procRoot = procRoot, .space = space, .timeout = timeout});
        return resolver.resolve(disk + "/inside");
    };
    EXPECT_EQ(resolve(root / "silent", std::chrono::milliseconds(10)), std::nullopt);
    {
        // The silent mount's query may start after its time-out on a loaded machine: the new
        // mount is asked only once that query hangs, so the second call is always the disk's.
        std::unique_lock hold(server->lock);
        server->changed.wait(hold, [&] { return server->calls > 0; });
    }
    // The disk answers at once: a loaded machine is given all the time it needs to say so.
    const std::optional<Place> inside = resolve(root / "replaced", std::chrono::seconds(30));
    {
        const std::lock_guard hold(server->lock);
        server->released = true;
    }
    server->changed.notify_all();
    ASSERT_TRUE(inside);
    EXPECT_TRUE(inside->isFolder);
}

// Asking at once asks only what a look would ask, and once: no mount known to answer, and none
// asked before, by a look or by an earlier call.
TEST(PlaceResolverTest, AskingAtOnceSkipsMountsKnownToAnswerAndThoseAskedBefore) {
    test::TempDir root;
    const std::string nas = root.makeDir("nas");
    const std::string ssh = root.makeDir("ssh");
    const std::string usb = root.makeDir("usb");
    root.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          "2 1 0:50 / " +
                                              nas +
                                              " rw - nfs4 server:/share rw\n"
                                              "3 1 0:51 / " +
                                              ssh +
                                              " rw - fuse.sshfs me@host: rw\n"
                                              "4 1 8:17 / " +
                                              usb + " rw - vfat /dev/sdb1 rw\n");
    std::mutex lock;
    std::vector<std::string> asked;
    PlaceResolver resolver(PlaceResolver::Sources{
        .procRoot = root / "proc",
        .space = [&](const std::string& mountPoint) -> std::optional<FileSystemSpace> {
            const std::lock_guard<std::mutex> askedGuard(lock);
            asked.push_back(mountPoint);
            return FileSystemSpace{1, 1, false};
        },
        .timeout = std::chrono::seconds(60),
    });
    ASSERT_TRUE(resolver.resolve(nas + "/a"));
    resolver.askAtOnce({usb + "/b", nas + "/c", root / "local", ssh + "/d"});
    resolver.askAtOnce({ssh + "/e", nas + "/f"});
    ASSERT_TRUE(resolver.resolve(ssh + "/d"));
    const std::lock_guard<std::mutex> askedGuard(lock);
    EXPECT_EQ(asked, (std::vector<std::string>{nas, ssh}));
}

} // namespace
} // namespace pelx
