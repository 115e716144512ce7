/*
 * Checks canCreateFileIn on real folders, one open and one closed to writing, plus paths that are
 * no folder. The parent sets up the tree, the child compares the answers, and the parent then
 * looks for leftover files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "Platform/Files/NewFileProbe.h"
#include "Support/DroppedPrivileges.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Folder permissions bind only without root, so the folders are probed by an unprivileged child.
TEST(NewFileProbeTest, AnswersForTheUserItRunsAsAndLeavesNothingBehind) {
    test::TempDir root;
    const std::string open = root.makeDir("open");
    const std::string closed = root.makeDir("closed");
    const std::string plain = root.writeFile("plain", "x");
    test::allowSearchUpTo(open);
    test::giveToUnprivileged(root.path());
    // Mode 0555 leaves reading and searching but not writing, which a new entry needs.
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
    struct Case {
        std::string folder;
        bool takesNewFiles;
    };
    const Case cases[] = {
        {open, true}, {closed, false}, {root / "missing", false}, {plain, false}, {plain + "/below", false},
    };
    // Stops at the first wrong answer and names its folder; empty text means that the whole table
    // agreed.
    const std::string failure = test::runUnprivileged([&]() -> std::string {
        for (const Case& one : cases)
            if (canCreateFileIn(one.folder) != one.takesNewFiles) return "wrong answer for " + one.folder;
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(std::filesystem::is_empty(open));
    EXPECT_TRUE(std::filesystem::is_empty(closed));
}

} // namespace
} // namespace pelx
