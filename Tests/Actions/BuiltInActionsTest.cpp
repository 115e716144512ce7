// The four built-in actions, end to end, on a generated home with the real freedesktop Trash.
#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

#include "Actions/ActionFixtures.h"
#include "Actions/WorkflowRunner.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/Localizer.h"
#include "Support/FileChecks.h"

namespace pelx {
namespace {

using test::exists;
using test::noise;

/// A home like a user's: Downloads with installers, an archive and its extracted folder, groups
/// of identical files (one reached by two hard-linked names, one too small to count), application
/// caches and logs, and developer caches.
class BuiltInActionsTest : public ::testing::Test {
protected:
    // Every distinct content has its own seed, so the only identical files are the ones meant to
    // be. The duplicate candidates are larger than 1 MB, while the notes pair, at 10,000 bytes, is
    // meant to stay below the limit.
    void SetUp() override {
        write("Downloads/setup-editor.pkg", noise(1'200'000, 1));
        write("Downloads/tools.dmg", noise(1'100'000, 2));
        write("Downloads/photos.zip", noise(300'000, 3));
        write("Downloads/photos/1.jpg", noise(200'000, 4));
        const std::string report = noise(1'500'000, 5);
        groups["report"] = {write("Downloads/report.pdf", report), write("Downloads/report (1).pdf", report),
                            write("Downloads/old/report copy.pdf", report)};
        const std::string installer = noise(2'000'000, 6);
        groups["installer"] = {write("Downloads/app-installer.deb", installer),
                               write("Downloads/app-installer (2).deb", installer)};
        const std::string movie = noise(1'300'000, 7);
        const std::string original = write("Downloads/movie.mp4", movie);
        const std::string link = sandbox.home + "/Downloads/movie-link.mp4";
        // A hard link is a second name for the same data, not a copy. Of the three movie names,
        // only the separate copy is expected to go.
        EXPECT_EQ(::link(original.c_str(), link.c_str()), 0);
        movieCopy = write("Downloads/zz movie copy.mp4", movie);
        const std::string notes = noise(10'000, 8);
        smallCopies = {write("Downloads/notes.txt", notes), write("Downloads/notes copy.txt", notes)};

        // The expected paths are the folders around the written files, such as
        // ".cache/com.example.editor", except for ".xsession-errors", which is expected as a file.
        caches = {folderOf(write(".cache/com.example.editor/blob", noise(100'000, 9))),
                  folderOf(write(".var/app/org.example.Editor/cache/fonts", noise(90'000, 14))),
                  folderOf(write("snap/editor/common/.cache/index", noise(90'000, 15))),
                  write(".xsession-errors", noise(80'000, 10))};
        // Four bytes in a cache folder of its own; the test expects this folder to be left alone.
        write(".cache/com.example.tiny/x", "tiny");
        // The pip, yarn and go-build folders also lie under ".cache", but are expected from the
        // developer action.
        developer = {folderOf(write(".npm/_cacache/index", noise(100'000, 11))),
                     folderOf(write(".gradle/caches/modules", noise(150'000, 12))),
                     folderOf(write(".cache/pip/wheel", noise(110'000, 16))),
                     folderOf(write(".cache/yarn/package", noise(120'000, 17))),
                     folderOf(write(".cache/go-build/object", noise(130'000, 18)))};
        write(".m2/repository/lib.jar", noise(100'000, 13)); // review risk: never collected
    }

    std::string write(const std::string& relative, const std::string& contents) {
        return sandbox.write(relative, contents);
    }
    static std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

    /// Runs the built-in action `id` with a reviewer that confirms everything it is shown.
    WorkflowOutcome runBuiltIn(const std::string& id) {
        // An unknown id ends in the exception below, so a renamed action fails the test rather
        // than giving an empty outcome.
        for (const Workflow& workflow : Workflow::builtIns()) {
            if (workflow.id != id) continue;
            WorkflowRunner runner(SafetyPolicy(sandbox.home), trasher, sandbox.home);
            test::ScriptedReviewer reviewer = test::approvingReviewer();
            return runner.run(workflow, reviewer, {});
        }
        throw std::runtime_error("no built-in action " + id);
    }

    /// Checks that the outcome moved exactly `expected`, each now in the Trash with its content.
    std::set<std::string> checkMoved(const WorkflowOutcome& outcome, const std::set<std::string>& expected) {
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_TRUE(outcome.wantsReport);
        EXPECT_TRUE(outcome.report);
        // The checks above do not stop the function, so a missing report must return here before
        // it is dereferenced.
        if (!outcome.report) return {};
        std::set<std::string> moved;
        for (const DeletionRecord& record : outcome.report->records) {
            EXPECT_EQ(record.status, DeletionStatus::movedToTrash) << record.path << ": " << record.detail;
            EXPECT_FALSE(exists(record.path)) << record.path;
            EXPECT_TRUE(record.trashPath && exists(*record.trashPath)) << record.path;
            // Records are added whatever their status, so the comparison shows any path that was
            // handled unexpectedly as well as any that is missing.
            moved.insert(record.path);
        }
        EXPECT_EQ(moved, expected);
        return moved;
    }

    // Must stay declared before `trasher`, whose initializer uses `sandbox.home`. The environment
    // is also redirected by then, and the sandbox is destroyed after the trasher.
    test::SandboxHome sandbox;
    std::shared_ptr<Trasher> trasher =
        std::make_shared<SystemTrasher>(SystemTrasher::forHome(sandbox.home, {}));
    // Sets of identical files of which exactly one has to survive; which one is left open.
    std::map<std::string, std::vector<std::string>> groups;
    std::string movieCopy;
    std::vector<std::string> smallCopies;
    std::set<std::string> caches;
    std::set<std::string> developer;
};

// The four actions run one after another in the same home, so each sees what the earlier ones
// left. The developer action goes before the caches action, so its folders under ".cache" are gone
// by then.
TEST_F(BuiltInActionsTest, EachBuiltInMovesWhatItCollectsAndTrashCliListsExactlyThat) {
    std::set<std::string> trashed;

    // Duplicate downloads: all copies but one of each group, never a file with other names, never
    // one below 1 MB.
    const WorkflowOutcome duplicates = runBuiltIn("builtin.downloads-duplicates");
    // The movie copy is known in advance. For the other groups, the missing files are added after
    // checking that one is left.
    std::set<std::string> expected{movieCopy};
    for (const auto& [name, paths] : groups) {
        int left = 0;
        for (const std::string& path : paths) left += exists(path) ? 1 : 0;
        EXPECT_EQ(left, 1) << name;
        for (const std::string& path : paths)
            if (!exists(path)) expected.insert(path);
    }
    // One movie copy, two of the three reports and one of the two installers.
    EXPECT_EQ(expected.size(), 4u);
    trashed.merge(checkMoved(duplicates, expected));
    for (const std::string& path : smallCopies) EXPECT_TRUE(exists(path)) << path;
    EXPECT_TRUE(exists(sandbox.home + "/Downloads/movie.mp4") &&
                exists(sandbox.home + "/Downloads/movie-link.mp4"));
    // The three groups are report, installer and movie; the notes pair is not counted.
    EXPECT_EQ(duplicates.events[1].message, L("Found %d duplicate groups.", 3));

    trashed.merge(checkMoved(runBuiltIn("builtin.developer"), developer));
    EXPECT_TRUE(exists(sandbox.home + "/.m2/repository"));
    trashed.merge(checkMoved(runBuiltIn("builtin.caches"), caches));
    EXPECT_TRUE(exists(sandbox.home + "/.cache/com.example.tiny"));

    // Everything in Downloads arrived just now, so nothing is 90 days old.
    const WorkflowOutcome old = runBuiltIn("builtin.old-downloads");
    std::vector<std::string> messages;
    for (const WorkflowEvent& event : old.events) messages.push_back(event.message);
    // The whole event list is compared, so an extra or missing message fails too.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            L("Found %d downloads older than %d days.", 0, 90), L("Nothing to review."),
                            L("Nothing was confirmed; nothing removed."), L("Report ready.")}));
    EXPECT_TRUE(old.reports.empty());
    EXPECT_TRUE(exists(sandbox.home + "/Downloads/setup-editor.pkg"));

    const std::optional<std::set<std::string>> listed = sandbox.trashList();
    // Skipping comes this late so that all checks on the file system have already run without
    // trash-cli.
    if (!listed) GTEST_SKIP() << "trash-cli is not installed";
    // Four duplicates, five developer folders and four caches. `merge` drops repeated paths, so
    // the sum also shows that no path was moved by two actions.
    EXPECT_EQ(trashed.size(), 13u);
    EXPECT_EQ(*listed, trashed);
}

} // namespace
} // namespace pelx
