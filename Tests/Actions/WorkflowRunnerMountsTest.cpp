/*
 * Runs whole actions against a sandbox home in which real mounts have been placed, to check what
 * cleanup does at a mount point. One test binds the documents into a cache folder and expects that
 * folder to be skipped while another cache still moves. The other puts disks that do not answer
 * behind a link and inside the downloads folder and expects the step to finish regardless. The
 * mounts have to exist before the run starts, and a machine that refuses them skips the test.
 */
#include "Actions/WorkflowRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/mount.h>
#include <unistd.h>

#include "Actions/ActionFixtures.h"
#include "Platform/Files/LinkedFolder.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/FileChecks.h"
#include "Support/PrivateMounts.h"

namespace pelx {
namespace {

using test::contentsOf;
using test::exists;
using test::noise;

// A saved action's move in a private mount namespace; skipped where the machine allows none.
class WorkflowRunnerMountsTest : public ::testing::Test {
protected:
    // GoogleTest still calls TearDown after a skip here, which then just sets the saved display
    // home again.
    void SetUp() override {
        if (!mounts.unavailable().empty()) GTEST_SKIP() << mounts.unavailable();
        PathDisplay::setHome(home);
    }
    void TearDown() override { PathDisplay::setHome(savedDisplayHome); }

    // Members are destroyed in reverse order, so the mounts object goes before the sandbox whose
    // folders it mounted on.
    test::SandboxHome sandbox;
    const std::string& home = sandbox.home;
    const std::string savedDisplayHome = PathDisplay::home();
    test::PrivateMounts mounts;
};

TEST_F(WorkflowRunnerMountsTest, ACacheFolderHoldingABindMountOfTheDocumentsStays) {
    const std::string letter = sandbox.write("Documents/letter.odt", "letter");
    const std::string blob = sandbox.write(".cache/com.example.editor/blob", noise(100'000, 1));
    // Cuts off "/blob", leaving the folder that the plan lists as one item.
    const std::string cache = blob.substr(0, blob.rfind('/'));
    const std::string errors = sandbox.write(".xsession-errors", noise(80'000, 2));
    const std::string mounted = sandbox.dir.makeDir("home/.cache/com.example.editor/shared");
    if (const std::optional<std::string> failure =
            mounts.mount((home + "/Documents").c_str(), mounted, nullptr, MS_BIND))
        GTEST_SKIP() << *failure;
    // The record's detail names the mount by its resolved path, so the expected text is built from
    // the same form.
    const std::string shared = *platform::resolvedPath(mounted);

    WorkflowRunner runner(SafetyPolicy(home),
                          std::make_shared<SystemTrasher>(SystemTrasher::forHome(home, {})), home);
    test::ScriptedReviewer reviewer = test::approvingReviewer();
    const WorkflowOutcome outcome = runner.run(
        Workflow{"T",
                 "Test",
                 {WorkflowStep::collectCaches(), WorkflowStep::review(), WorkflowStep::moveToTrash()},
                 false},
        reviewer, {});

    ASSERT_EQ(outcome.reports.size(), 1u);
    std::map<std::string, DeletionRecord> records;
    // Keyed by path, because the order of the records is not what this test checks.
    for (const DeletionRecord& record : outcome.reports[0].records) records[record.path] = record;
    ASSERT_TRUE(records.contains(cache));
    EXPECT_EQ(records[cache].status, DeletionStatus::skipped);
    EXPECT_EQ(records[cache].detail,
              L("%@ holds %@, where another disk or folder is mounted. It was left alone.",
                abbreviatingHome(cache), abbreviatingHome(shared)));
    // The skipped folder does not hold up the rest of the plan.
    EXPECT_EQ(records[errors].status, DeletionStatus::movedToTrash) << records[errors].detail;
    EXPECT_EQ(contentsOf(letter), "letter");
    EXPECT_TRUE(exists(blob));
}

// The downloads step finishes with the music folder linked into a disk that never answers and an
// entry of the downloads folder where such a disk is mounted: neither is followed nor measured.
TEST_F(WorkflowRunnerMountsTest, TheDownloadsStepNeverWaitsOnADiskThatDoesNotAnswer) {
    const std::string setup = sandbox.write("Downloads/setup.bin", noise(4096, 3));
    const std::string remote = sandbox.dir.makeDir("remote");
    const std::string disk = sandbox.dir.makeDir("home/Downloads/disk");
    // symlink does not check its target, so remote/Music need not exist.
    ASSERT_EQ(::symlink((remote + "/Music").c_str(), (home + "/Music").c_str()), 0);
    // The runner's policy reads the user folders before the disks stop answering.
    WorkflowRunner runner(SafetyPolicy(home),
                          std::make_shared<SystemTrasher>(SystemTrasher::forHome(home, {})), home);
    runner.followPlacesWith({.timeout = std::chrono::milliseconds(100)});
    // The first target lies behind the Music link, the second is itself an entry of the downloads
    // folder.
    for (const std::string& target : {remote, disk})
        if (const std::optional<std::string> why = mounts.mountSilent(target)) GTEST_SKIP() << *why;

    test::ScriptedReviewer reviewer([](const ReviewRequest&) { return std::optional<ReviewApproval>(); });
    const WorkflowOutcome outcome =
        runner.run(Workflow{"T", "Test", {WorkflowStep::collectDownloads(-1), WorkflowStep::review()}, false},
                   reviewer, {});
    // Comes before the ASSERT lines, which leave the test at once when they fail.
    mounts.hangUp();
    ASSERT_EQ(reviewer.offered.size(), 1u) << outcome.events.front().message;
    ASSERT_EQ(reviewer.offered[0].items().size(), 1u);
    EXPECT_EQ(reviewer.offered[0].items()[0].path, setup);
}

} // namespace
} // namespace pelx
