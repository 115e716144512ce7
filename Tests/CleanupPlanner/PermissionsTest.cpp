/*
 * Checks how a list of probe paths becomes a yes or no on full disk access: the probes are tried
 * in order, and the first one that exists settles the answer by whether it opens. The test sets up
 * the files and their modes itself, but asks the question without root's rights, since root opens
 * files whatever their mode.
 */
#include "CleanupPlanner/Permissions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(PermissionsTest, TheFirstProbeThatExistsDecides) {
    test::TempDir dir;
    const std::string refused = dir.writeFile("refused", "x");
    const std::string readable = dir.writeFile("readable", "x");
    const std::string folder = dir.makeDir("folder");
    const std::string missing = dir / "missing";
    const std::string dangling = dir / "dangling";
    ASSERT_EQ(::symlink(missing.c_str(), dangling.c_str()), 0);
    const std::string fifo = dir / "fifo";
    // Nothing opens this pipe for writing, so a plain blocking open for reading would wait forever
    // and hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Files made as root belong to root, so they are handed over and the way to them is opened;
    // the mode 0 set afterwards refuses even their owner.
    if (::geteuid() == 0) {
        test::allowSearchUpTo(dir.path());
        test::giveToUnprivileged(dir.path());
    }
    ::chmod(refused.c_str(), 0);

    const struct {
        std::vector<std::string> probes;
        bool granted;
    } cases[] = {
        {{refused, readable, folder}, false}, // refused first: later probes are not asked
        {{missing, readable, refused}, true},
        {{missing, folder}, true}, // a folder opens like a file
        {{missing, missing, missing}, false},
        {{dangling, readable}, true}, // exists, but its open fails with ENOENT: next probe
        {{fifo}, true},               // opened without blocking
        {{}, false},
    };
    for (const auto& c : cases) {
        const std::string result = test::runUnprivileged([&]() -> std::string {
            return Permissions::hasFullDiskAccess(c.probes) == c.granted ? "" : "wrong answer";
        });
        EXPECT_EQ(result, "") << c.probes.size() << " probes starting "
                              << (c.probes.empty() ? "" : c.probes[0]);
    }
}

TEST(PermissionsTest, ProbesLieUnderTheHomeAndTheLinkIsFixed) {
    const std::vector<std::string> probes = Permissions::fullDiskAccessProbes("/home/me");
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0], "/home/me/.local/share/Trash");
    EXPECT_EQ(probes[1], "/home/me/.config");
    EXPECT_EQ(probes[2], "/home/me/.local/share");
    // The sandboxed test home has its folders: an ordinary desktop answers granted.
    EXPECT_TRUE(Permissions::hasFullDiskAccess(std::getenv("HOME")));
    // Equal addresses mean that both calls return a reference to the same object, not to a fresh
    // string.
    EXPECT_EQ(&Permissions::fullDiskAccessSettingsURL(), &Permissions::fullDiskAccessSettingsURL());
    EXPECT_FALSE(Permissions::fullDiskAccessSettingsURL().empty());
}

} // namespace
} // namespace pelx
