/*
 * Runs actions step by step on real files in a sandbox home and checks the events, the collected
 * items, the plans offered for review and the reports of the moves. Collecting steps fill a list,
 * a review turns it into an approved plan, and a move executes that plan and empties the list. The
 * fixture holds one runner at a time, which the tests replace when they need a fresh log or
 * another trasher. Reviewers are scripted, or wait on a pending slot that a second thread answers,
 * so cancelling, late answers and concurrent reading are covered too.
 */
#include "Actions/WorkflowRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Actions/ActionFixtures.h"
#include "Actions/PendingReview.h"
#include "Actions/WorkflowError.h"
#include "FileScanner/FileScanner.h"
#include "FileScanner/ScanError.h"
#include "Platform/Trash/TrashFolder.h"
#include "SafeDeletion/SystemTrasher.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"
#include "Support/DroppedPrivileges.h"
#include "Support/FileChecks.h"
#include "Support/InterferingTrasher.h"

namespace pelx {
namespace {

using Step = WorkflowStep;
using test::approveAll;
using test::exists;
using test::noise;
using test::ScriptedReviewer;

// Gives each test its own home folder and points the display home at it, so that messages shorten
// sandbox paths to "~". The display home is shared by the whole process and is therefore put back
// afterwards.
class WorkflowRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { PathDisplay::setHome(home); }
    void TearDown() override { PathDisplay::setHome(savedDisplayHome); }

    /// Two cache-section locations and two developer locations worth collecting, and one of
    /// each the catalog passes over (too small; review risk).
    void makeCatalogData() {
        // caches[0] becomes the folder of the 100,000-byte blob and caches[1] the 80,000-byte log
        // file. Tests rely on this order, since the larger one comes first in the plan.
        const std::string blob = sandbox.write(".cache/com.example.editor/blob", noise(100'000, 1));
        caches = {blob.substr(0, blob.rfind('/')), sandbox.write(".xsession-errors", noise(80'000, 2))};
        sandbox.write(".cache/com.example.tiny/x", "tiny");
        // The two entries are still file paths here; the loop at the end cuts off the last
        // component, so .npm/_cacache/index becomes .npm/_cacache.
        developer = {sandbox.write(".npm/_cacache/index", noise(100'000, 3)),
                     sandbox.write(".gradle/caches/modules", noise(100'000, 4))};
        // As large as the developer files that are collected, so its size is not why it is passed
        // over.
        sandbox.write(".m2/repository/lib.jar", noise(100'000, 5));
        for (std::string& path : developer) path = path.substr(0, path.rfind('/'));
    }

    // Replaces the fixture's runner, so the log and reports start empty and a reference returned
    // earlier no longer holds. Without an argument it takes the fixture's own trasher.
    WorkflowRunner& newRunner(std::shared_ptr<Trasher> using_ = nullptr) {
        runner = std::make_unique<WorkflowRunner>(SafetyPolicy(home), using_ ? using_ : trasher, home);
        return *runner;
    }

    // Creates a runner only if there is none, so one that a test has configured or already
    // cancelled is the one used. An error thrown by a step passes through to the test, and the
    // runner stays readable afterwards.
    WorkflowOutcome run(std::vector<WorkflowStep> steps, WorkflowReviewer& reviewer) {
        if (!runner) newRunner();
        return runner->run(Workflow{"T", "Test", std::move(steps), false}, reviewer, {});
    }

    static std::vector<int> stepsOf(const std::vector<WorkflowEvent>& events) {
        std::vector<int> steps;
        for (const WorkflowEvent& event : events) steps.push_back(event.step);
        return steps;
    }
    static std::vector<std::string> messagesOf(const std::vector<WorkflowEvent>& events) {
        std::vector<std::string> messages;
        for (const WorkflowEvent& event : events) messages.push_back(event.message);
        return messages;
    }
    // A set, so comparisons ignore the order of the items, and a path listed twice would count
    // once.
    static std::set<std::string> pathsOf(const std::vector<CleanupItem>& items) {
        std::set<std::string> paths;
        for (const CleanupItem& item : items) paths.insert(item.path);
        return paths;
    }
    // Skipped and failed records are left out, so comparing with a full set also shows that
    // nothing was missed.
    static std::set<std::string> movedIn(const DeletionReport& report) {
        std::set<std::string> paths;
        for (const DeletionRecord& record : report.records)
            if (record.status == DeletionStatus::movedToTrash) paths.insert(record.path);
        return paths;
    }

    /// Fills `disk`/Downloads, links the home's Downloads there and runs a downloads cleanup. ""
    /// when the entries were collected, moved and recorded at their real paths into the Trash of
    /// the disk they lie on, and the folder itself stayed, protected; else the first fault.
    std::string emptiesLinkedDownloads(const std::string& disk) {
        // The user folder settings are looked up in the sandbox rather than in the configuration
        // of whoever runs the tests.
        test::ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", home + "/.config");
        const std::string downloads = disk + "/Downloads";
        // These paths are relative to the sandbox directory, so `disk` must be its "disk" folder;
        // with any other argument the link below would lead somewhere else.
        sandbox.dir.writeFile("disk/Downloads/setup.pkg", noise(4096, 12));
        sandbox.dir.writeFile("disk/Downloads/photos/1.jpg", noise(4096, 13));
        // symlink fails if the home already has a Downloads entry, so a caller must not create one
        // first.
        if (::symlink(downloads.c_str(), (home + "/Downloads").c_str()) != 0) return "no link";
        const std::string homeTrash = TrashFolder::homeTrashPath(home);
        newRunner(std::make_shared<SystemTrasher>(homeTrash, std::vector<std::string>{disk}));
        ScriptedReviewer reviewer = test::approvingReviewer();
        const WorkflowOutcome outcome =
            run({Step::collectDownloads(-1), Step::review(), Step::moveToTrash()}, reviewer);
        // A folder is collected as one item: photos is listed, the picture inside it is not.
        const std::set<std::string> real{downloads + "/setup.pkg", downloads + "/photos"};
        if (reviewer.offered.size() != 1 || pathsOf(reviewer.offered[0].items()) != real)
            return "not offered at the real paths: " + outcome.events.front().message;
        if (outcome.reports.size() != 1 || movedIn(outcome.reports[0]) != real)
            return "not recorded as moved";
        // Equal device numbers mean both paths lie on one file system.
        struct stat diskInfo {
        }, homeInfo{};
        if (::stat(disk.c_str(), &diskInfo) != 0 || ::stat(home.c_str(), &homeInfo) != 0) return "no status";
        // On one file system the home Trash is expected. On a disk of its own the files go to its
        // top folder: for user 1000 that is .Trash-1000 under `disk`.
        const std::string trash =
            diskInfo.st_dev == homeInfo.st_dev ? homeTrash : disk + "/.Trash-" + std::to_string(::getuid());
        for (const char* name : {"setup.pkg", "photos"})
            if (!exists(trash + "/files/" + name)) return std::string("not in ") + trash + ": " + name;
        if (!exists(downloads) || !exists(home + "/Downloads")) return "the folder or its link went";
        // The entries may be moved, but the real folder behind the link must still be refused by a
        // policy made for this home.
        if (SafetyPolicy(home).evaluate(downloads).isAllowed()) return "the folder is not protected";
        return "";
    }

    // The order of the members matters: `home` refers into the sandbox, the old display home is
    // read before SetUp changes it, and the trasher is built from `home`.
    test::SandboxHome sandbox;
    const std::string& home = sandbox.home;
    const std::string savedDisplayHome = PathDisplay::home();
    std::shared_ptr<Trasher> trasher = std::make_shared<SystemTrasher>(SystemTrasher::forHome(home, {}));
    std::unique_ptr<WorkflowRunner> runner;
    std::vector<std::string> caches;
    std::vector<std::string> developer;
};

TEST_F(WorkflowRunnerTest, AnInvalidActionThrowsBeforeAnyStep) {
    ScriptedReviewer reviewer = test::approvingReviewer();
    // Three rules are tried: an action needs a step, a move needs a review before it, and a
    // duplicate search needs a scan before it.
    const std::pair<std::vector<WorkflowStep>, WorkflowError::Kind> cases[] = {
        {{}, WorkflowError::Kind::empty},
        {{Step::collectCaches(), Step::moveToTrash()}, WorkflowError::Kind::removalWithoutReview},
        {{Step::report(), Step::findDuplicates(1)}, WorkflowError::Kind::duplicatesWithoutScan},
    };
    for (const auto& [steps, kind] : cases) {
        // A fresh runner for each case, so the empty log checked below belongs to this case alone.
        newRunner();
        try {
            (void)run(steps, reviewer);
            ADD_FAILURE() << "ran an invalid action";
        } catch (const WorkflowError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
        EXPECT_TRUE(runner->events().empty());
    }
}

// A cancel is honoured between steps: the step in hand still writes its event, and the next one
// does not start.
TEST_F(WorkflowRunnerTest, ACancelStopsBeforeTheNextStepWhereverItComes) {
    enum class When { beforeRun, duringMove, duringReview };
    struct Case {
        const char* what;
        std::vector<WorkflowStep> steps;
        When when;
        std::vector<int> eventSteps;
        bool cancelled;
        bool moved; ///< the move ran and the outcome reports it
    };
    const std::vector<Step> cleanup{Step::collectCaches(), Step::review(), Step::moveToTrash(),
                                    Step::report()};
    // Event steps are zero-based: a cancel in the move at index 2 of four steps gives {0, 1, 2}.
    // In the case of the last step nothing is left to stop, so the outcome does not count as
    // cancelled although the move was cut short.
    const Case cases[] = {
        {"before the run", cleanup, When::beforeRun, {}, true, false},
        {"during a step before the last", cleanup, When::duringMove, {0, 1, 2}, true, true},
        {"after a report step ran",
         {Step::collectCaches(), Step::report(), Step::review(), Step::moveToTrash(), Step::report()},
         When::duringMove,
         {0, 1, 2, 3},
         true,
         true},
        {"during the last step",
         {Step::collectCaches(), Step::review(), Step::moveToTrash()},
         When::duringMove,
         {0, 1, 2},
         false,
         true},
        {"during a review", cleanup, When::duringReview, {0, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have moved the larger cache, so both are removed and written again
        // to start each case alike.
        test::removeTree(home + "/.cache");
        test::removeTree(home + "/.xsession-errors");
        makeCatalogData();
        WorkflowRunner& current =
            newRunner(c.when == When::duringMove
                          ? std::make_shared<test::InterferingTrasher>(trasher, [&] { runner->cancel(); })
                          : trasher);
        // In a review the cancel comes from outside while the reviewer waits for the user; the
        // wait must end, and the review count as declined whatever the reviewer then says.
        ScriptedReviewer reviewer([&](const ReviewRequest& request) -> std::optional<ReviewApproval> {
            if (c.when != When::duringReview) return approveAll(request.plan());
            // The cancel runs on its own thread because this one blocks in wait. If cancelling did
            // not answer the request, wait would never return and the test would hang.
            std::thread outside([&] { current.cancel(); });
            (void)request.wait();
            outside.join();
            // A late approval, which the runner must ignore: nothing may move in this case.
            return approveAll(request.plan());
        });
        // The cancel has to survive until run is called, so starting a run must not clear it.
        if (c.when == When::beforeRun) current.cancel();

        const WorkflowOutcome outcome = run(c.steps, reviewer);
        EXPECT_EQ(stepsOf(outcome.events), c.eventSteps);
        EXPECT_EQ(outcome.events, current.events());
        EXPECT_EQ(outcome.cancelled, c.cancelled);
        // Holds for the case with a report step at index 1 too: a cancelled run asks for no report
        // even if that step has run.
        EXPECT_FALSE(outcome.wantsReport);
        EXPECT_EQ(outcome.report.has_value(), c.moved);
        EXPECT_EQ(outcome.reports.size(), c.moved ? 1u : 0u);
        // A cancel during the move stops it after the item in hand (the larger cache, first in
        // the plan): the other stays in place, reported skipped.
        if (c.moved) {
            EXPECT_EQ(movedIn(*outcome.report), std::set<std::string>{caches[0]});
            EXPECT_EQ(outcome.report->count(DeletionStatus::skipped), 1);
        }
        EXPECT_EQ(exists(caches[0]), !c.moved);
        // The smaller cache stays in every case, either because no move ran or because the move
        // stopped after the first item.
        EXPECT_TRUE(exists(caches[1]));
        if (c.when == When::duringReview) {
            EXPECT_EQ(outcome.events.back().message, L("Review cancelled. Nothing was removed."));
        }
    }
}

TEST_F(WorkflowRunnerTest, ReportsOfEarlierMovesSurviveADeclinedReviewAndAThrow) {
    makeCatalogData();
    int reviews = 0;
    ScriptedReviewer secondDeclined([&](const ReviewRequest& request) -> std::optional<ReviewApproval> {
        // The first review is approved, so one move is complete before the second review is
        // declined.
        if (++reviews == 2) return std::nullopt;
        return approveAll(request.plan());
    });
    const WorkflowOutcome declined = run({Step::collectCaches(), Step::review(), Step::moveToTrash(),
                                          Step::collectDeveloperData(), Step::review(), Step::moveToTrash()},
                                         secondDeclined);
    EXPECT_TRUE(declined.cancelled);
    // The single report is empty after the decline, while the list still holds the first move; a
    // caller who needs earlier moves must read `reports`.
    EXPECT_EQ(declined.report, std::nullopt);
    ASSERT_EQ(declined.reports.size(), 1u);
    EXPECT_EQ(movedIn(declined.reports[0]), std::set<std::string>(caches.begin(), caches.end()));
    for (const DeletionRecord& record : declined.reports[0].records)
        EXPECT_TRUE(record.trashPath) << record.path;
    // The declined review at step 4 writes its event, and the move at step 5 is not reached.
    EXPECT_EQ(stepsOf(declined.events), (std::vector<int>{0, 1, 2, 3, 4}));
    // The caches were dropped from the list when they were moved, so only the developer data is
    // left.
    EXPECT_EQ(pathsOf(declined.collected), std::set<std::string>(developer.begin(), developer.end()));
    for (const std::string& path : developer) EXPECT_TRUE(exists(path));

    // A step that throws after a move: the error leaves the run, the move's report stays readable.
    newRunner();
    // The second run works on the developer folders that the declined review left in place.
    ScriptedReviewer approving = test::approvingReviewer();
    try {
        (void)run({Step::collectDeveloperData(), Step::review(), Step::moveToTrash(),
                   Step::scanFolder(home + "/gone")},
                  approving);
        ADD_FAILURE() << "scanned a folder that does not exist";
    } catch (const ScanError& error) {
        EXPECT_EQ(error.kind(), ScanError::Kind::rootNotFound);
    }
    // The failing scan is step 3 and leaves no event. Events and reports are read from the runner
    // here, since a run that throws returns no outcome.
    EXPECT_EQ(stepsOf(runner->events()), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(runner->reports().size(), 1u);
    EXPECT_EQ(movedIn(runner->reports()[0]), std::set<std::string>(developer.begin(), developer.end()));
}

TEST_F(WorkflowRunnerTest, EachReviewOffersWhatWasCollectedSinceTheLastMove) {
    makeCatalogData();
    // The first review keeps only the larger cache; the second takes everything offered.
    int reviews = 0;
    ScriptedReviewer reviewer([&](const ReviewRequest& request) {
        // Narrows the approval to the first item of the plan, so the authorization is made for
        // that smaller plan too.
        if (++reviews == 1) return approveAll(CleanupPlan({request.plan().items()[0]}));
        return approveAll(request.plan());
    });
    const WorkflowOutcome outcome =
        run({Step::collectCaches(), Step::review(), Step::report(), Step::moveToTrash(),
             Step::collectDeveloperData(), Step::review(), Step::moveToTrash(), Step::collectCaches()},
            reviewer);
    ASSERT_EQ(reviewer.offered.size(), 2u);
    EXPECT_EQ(pathsOf(reviewer.offered[0].items()), std::set<std::string>(caches.begin(), caches.end()));
    EXPECT_EQ(pathsOf(reviewer.offered[1].items()),
              std::set<std::string>(developer.begin(), developer.end()));

    // The second item offered is the smaller cache, the one the first approval left out.
    const std::string keptCache = reviewer.offered[0].items()[1].path;
    EXPECT_EQ(messagesOf(outcome.events)[1], L("Confirmed %d items.", 1));
    EXPECT_TRUE(exists(keptCache));
    ASSERT_EQ(outcome.reports.size(), 2u);
    EXPECT_EQ(outcome.reports[0].records.size(), 1u); // only the plan returned is executed
    // `report` is the latest move's report, and `reports` lists them in the order of the moves.
    EXPECT_EQ(outcome.report, outcome.reports[1]);
    EXPECT_EQ(movedIn(outcome.reports[1]), std::set<std::string>(developer.begin(), developer.end()));
    // The left-out cache was dropped from the collected items at the move; the last step finds it again.
    EXPECT_EQ(pathsOf(outcome.collected), std::set<std::string>{keptCache});
    // The report step ran in the middle, at index 2, and its wish still stands once the run has
    // come to its end.
    EXPECT_TRUE(outcome.wantsReport);
    EXPECT_FALSE(outcome.cancelled);
}

TEST_F(WorkflowRunnerTest, AnEmptyReviewAsksNobodyAndTheMoveRemovesNothing) {
    // makeCatalogData is not called, so the home holds nothing to collect. The move step then
    // passes without a plan, adds no report and lets the run go on.
    ScriptedReviewer reviewer = test::approvingReviewer();
    const WorkflowOutcome outcome =
        run({Step::collectCaches(), Step::review(), Step::moveToTrash(), Step::report()}, reviewer);
    EXPECT_TRUE(reviewer.offered.empty());
    EXPECT_EQ(messagesOf(outcome.events),
              (std::vector<std::string>{L("Found %d cache and log locations.", 0), L("Nothing to review."),
                                        L("Nothing was confirmed; nothing removed."), L("Report ready.")}));
    EXPECT_TRUE(outcome.reports.empty());
    EXPECT_TRUE(outcome.wantsReport);
}

TEST_F(WorkflowRunnerTest, EventsAreWrittenInStepOrderWithTheirTexts) {
    makeCatalogData();
    sandbox.write("Downloads/a.bin", noise(4096, 6));
    ScriptedReviewer reviewer = test::approvingReviewer();
    const WorkflowOutcome outcome = run({Step::scanFolder(home + "/Downloads"), Step::collectCaches(),
                                         Step::collectDeveloperData(), Step::review(), Step::moveToTrash()},
                                        reviewer);
    // A second scan supplies the expected size, because the allocated size depends on the file
    // system; entry 0 of the tree is the scanned folder itself.
    const ScanResult scanned = FileScanner(home + "/Downloads").run();
    // A scan alone proposes nothing for removal, so the review confirms 2 caches and 2 developer
    // folders, 4 items in all, and not the scanned download.
    EXPECT_EQ(
        messagesOf(outcome.events),
        (std::vector<std::string>{Ln("Scanned %@: %@ files, %@.", 1, "~/Downloads", ByteFormat::count(1),
                                     ByteFormat::string((*scanned.tree)[0].allocatedSize)),
                                  L("Found %d cache and log locations.", 2),
                                  L("Found %d developer data locations.", 2), L("Confirmed %d items.", 4),
                                  L("Moved %d items to the Trash; %d skipped, %d failed.", 4, 0, 0)}));
    EXPECT_EQ(stepsOf(outcome.events), (std::vector<int>{0, 1, 2, 3, 4}));
    for (size_t i = 1; i < outcome.events.size(); ++i) {
        // Two events may carry the same time, so the dates need only not go backwards; the ids of
        // neighbours must differ.
        EXPECT_LE(outcome.events[i - 1].date, outcome.events[i].date);
        EXPECT_NE(outcome.events[i - 1].id, outcome.events[i].id);
    }
    EXPECT_EQ(runner->events(), outcome.events);
    EXPECT_FALSE(outcome.wantsReport);
}

TEST_F(WorkflowRunnerTest, DuplicateCopiesAreProposedAgainstTheFirstFile) {
    const std::string content = noise(1'200'000, 7);
    const std::string first = sandbox.write("data/a.bin", content);
    const std::string linked = sandbox.write("data/b.bin", content);
    // b.bin now has a second name. Trashing one name of a hard-linked file frees no space, and the
    // test expects neither name to be proposed.
    ASSERT_EQ(::link(linked.c_str(), (home + "/data/z-link.bin").c_str()), 0);
    const std::string third = sandbox.write("data/c.bin", content);
    // Exactly one decimal megabyte is enough; one byte less is not.
    const std::string megabyte = noise(1'000'000, 8);
    // With a minimum of 1 MB, the 1,000,000-byte pair counts and the 999,999-byte pair below does
    // not. That leaves two groups: a, b and c, and m1 with m2.
    sandbox.write("data/m1.bin", megabyte);
    const std::string megabyteCopy = sandbox.write("data/m2.bin", megabyte);
    sandbox.write("data/s1.bin", megabyte.substr(1));
    sandbox.write("data/s2.bin", megabyte.substr(1));

    ScriptedReviewer declining([](const ReviewRequest&) { return std::nullopt; });
    const WorkflowOutcome outcome =
        run({Step::scanFolder(home + "/data"), Step::findDuplicates(1), Step::review()}, declining);
    EXPECT_EQ(outcome.events[1].message, L("Found %d duplicate groups.", 2));
    ASSERT_EQ(declining.offered.size(), 1u);
    const std::vector<CleanupItem>& items = declining.offered[0].items();
    // From the first group only c.bin is offered: a.bin is the file kept, and b.bin shares its
    // data with z-link.bin.
    ASSERT_EQ(pathsOf(items), (std::set<std::string>{third, megabyteCopy}));
    // The order of the two items is not assumed.
    const CleanupItem& copy = items[0].path == third ? items[0] : items[1];
    const Measurement measured = test::measured(third);
    EXPECT_EQ(copy.category, CleanupCategory::duplicate);
    EXPECT_EQ(copy.risk, Risk::review);
    // Names the file whose content this copy must match, here the first of the group and not the
    // linked one.
    EXPECT_EQ(copy.verifyAgainst, first);
    EXPECT_EQ(copy.reason, L("Identical content (SHA-256) to %@.", "~/data/a.bin"));
    EXPECT_EQ(copy.consequence, L("This copy goes to the Trash; the other copy stays where it is."));
    // The logical size is the exact byte count, while the allocated size and file id are compared
    // with a fresh measurement of the same file.
    EXPECT_EQ(copy.measurement.logical, 1'200'000);
    EXPECT_EQ(copy.measurement.allocated, measured.allocated);
    EXPECT_EQ(copy.measurement.fileID, measured.fileID);
    EXPECT_EQ(copy.measurement.files, 1);
    EXPECT_FALSE(copy.measurement.isDirectory);
    EXPECT_FALSE(copy.owner);
    EXPECT_TRUE(copy.closeFirst.empty());
}

TEST_F(WorkflowRunnerTest, DownloadsAreCollectedByArrivalAgainstTheDayCount) {
    // Entries arrive (status change) now: never older than a day, always older than "-1 days".
    sandbox.write("Downloads/setup.pkg", noise(2048, 9));
    // Collected as the folder photos. With setup.pkg that makes 2 items out of three entries, as
    // the hidden file is passed over.
    sandbox.write("Downloads/photos/1.jpg", noise(2048, 10));
    sandbox.write("Downloads/.hidden", "x");
    ScriptedReviewer declining([](const ReviewRequest&) { return std::nullopt; });
    EXPECT_EQ(run({Step::collectDownloads(1)}, declining).events[0].message,
              L("Found %d downloads older than %d days.", 0, 1));
    // The runner's log already holds the event of the first run, so a new one is made before
    // events[0] is read again.
    newRunner();
    const WorkflowOutcome all = run({Step::collectDownloads(-1)}, declining);
    EXPECT_EQ(all.events[0].message, L("Found %d downloads older than %d days.", 2, -1));
    EXPECT_EQ(pathsOf(all.collected),
              (std::set<std::string>{home + "/Downloads/setup.pkg", home + "/Downloads/photos"}));

    // A user folder kept in the downloads folder is none of its downloads.
    test::ScopedEnvironment environment;
    // Makes the sandbox's user-dirs.dirs the one that is read, so the cases below can move the
    // user folders about.
    environment.set("XDG_CONFIG_HOME", home + "/.config");
    // Turns photos into the Pictures folder, which leaves setup.pkg as the only download.
    sandbox.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Downloads/photos\"\n");
    newRunner();
    EXPECT_EQ(pathsOf(run({Step::collectDownloads(-1)}, declining).collected),
              std::set<std::string>{home + "/Downloads/setup.pkg"});

    // A downloads folder that is the documents folder collects nothing, and the run says why.
    sandbox.write("Documents/Thesis/draft.odt", noise(2048, 11));
    // Overwrites the earlier settings, so Downloads and Documents now name the same folder.
    sandbox.write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Documents\"\n");
    newRunner();
    const WorkflowOutcome documents = run({Step::collectDownloads(-1), Step::report()}, declining);
    EXPECT_TRUE(documents.collected.empty());
    EXPECT_EQ(
        messagesOf(documents.events),
        (std::vector<std::string>{
            L("Your Downloads folder (%@) is also your %@ folder: nothing in it is offered as a download.",
              "~/Documents", L("Documents")),
            L("Report ready.")}));

    // No Downloads folder: nothing, the run says so and goes on.
    sandbox.write(".config/user-dirs.dirs", "");
    // With the settings emptied the Downloads folder is ~/Downloads again, which is removed here
    // to reach the message for a missing folder.
    test::removeTree(home + "/Downloads");
    newRunner();
    const WorkflowOutcome none = run({Step::collectDownloads(90), Step::report()}, declining);
    EXPECT_EQ(messagesOf(none.events),
              (std::vector<std::string>{L("Your Downloads folder (%@) does not exist.", "~/Downloads"),
                                        L("Report ready.")}));
}

// The downloads step follows the user folders through the caller's place sources: where their
// mount table makes the disk the Downloads link leads to one that does not answer, nothing is
// collected and the run says why, while the running system's own sources would read it.
TEST_F(WorkflowRunnerTest, TheDownloadsStepFollowsLinksThroughTheCallersPlaceSources) {
    const std::string disk = sandbox.dir.makeDir("disk");
    sandbox.dir.writeFile("disk/Downloads/setup.pkg", noise(2048, 14));
    ASSERT_EQ(::symlink((disk + "/Downloads").c_str(), (home + "/Downloads").c_str()), 0);
    // Nothing is really mounted. The invented table has an ext4 root and, as its child, a
    // fuse.sshfs mount at `disk`, so the link appears to lead to a network disk although its files
    // could be read.
    sandbox.dir.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                 "40 1 0:40 / " +
                                                     disk + " rw - fuse.sshfs host: rw\n");
    // The space callback gives no figure, which stands for a disk that does not answer. The
    // sources must be set before run, which keeps this runner because one exists.
    newRunner().followPlacesWith({.procRoot = sandbox.dir / "proc", .space = [](const std::string&) {
                                      return std::optional<FileSystemSpace>();
                                  }});
    ScriptedReviewer declining([](const ReviewRequest&) { return std::nullopt; });
    const WorkflowOutcome outcome = run({Step::collectDownloads(-1)}, declining);
    EXPECT_TRUE(outcome.collected.empty());
    EXPECT_EQ(
        messagesOf(outcome.events),
        std::vector<std::string>{L("Your Downloads folder (%@) could not be followed: a folder on the way "
                                   "to it cannot be searched, or its disk does not answer.",
                                   "~/Downloads")});
}

// A Downloads folder that is a link to a second disk is read there: its entries are collected,
// moved and recorded at their real paths, into that disk's own Trash.
TEST_F(WorkflowRunnerTest, ALinkedDownloadsFolderOnAnotherDiskGoesToThatDisksTrash) {
    const std::string disk = sandbox.dir.makeDir("disk");
    // unshare changes the calling process, so the mount is made in a child and the test process
    // keeps its own view. The result comes back as text: "skip", the first fault, or nothing.
    const std::string result = test::runInChild([&]() -> std::string {
        // The order matters: first a mount namespace of its own, then private propagation so that
        // no mount reaches the parent's, and only then the tmpfs. It has its own device number, so
        // the helper expects the Trash on that disk.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, nullptr) != 0)
            return "skip";
        return emptiesLinkedDownloads(disk);
    });
    if (result == "skip") GTEST_SKIP() << "no private mount namespace here to mount a second disk";
    EXPECT_EQ(result, "");
}

// The same where no disk can be mounted: the link is followed on one disk alike.
TEST_F(WorkflowRunnerTest, ALinkedDownloadsFolderIsCollectedAtItsRealPaths) {
    // Both folders share a file system here, so the helper takes its other branch and looks in the
    // home Trash.
    EXPECT_EQ(emptiesLinkedDownloads(sandbox.dir.makeDir("disk")), "");
}

/// The application's way of asking: the review goes to the one pending slot the preview shows,
/// and the run's thread waits for whatever answers it there.
class PendingReviewer final : public WorkflowReviewer {
public:
    explicit PendingReviewer(PendingReview& pending) : pending_(pending) {}
    std::optional<ReviewApproval> review(const ReviewRequest& request) override {
        // Published before the id is handed out: the user thread wakes on the id and reads the
        // pending slot at once, so the other order could let it find the slot empty.
        pending_.publish(request.reply());
        published.set_value(request.id());
        // Blocks the run's thread until the request is answered, or declined because another
        // review took its place.
        return request.wait();
    }
    // Hands the request's id to the test thread. A promise takes one value only, so a reviewer of
    // this type serves a single review; a second set_value would throw.
    std::promise<std::string> published;

private:
    // Not owned; the slot must outlive the reviewer.
    PendingReview& pending_;
};

TEST_F(WorkflowRunnerTest, AReviewAnsweredLaterFromAnotherThreadLetsTheRunGoOn) {
    makeCatalogData();
    PendingReview pending;
    PendingReviewer reviewer(pending);
    std::thread user([&] {
        const std::string id = reviewer.published.get_future().get();
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the user takes a while
        const CleanupPlan shown = pending.current()->plan();
        // Only the first item is ticked, so the report below has one record although two caches
        // were offered.
        const CleanupPlan ticked({shown.items()[0]});
        EXPECT_TRUE(pending.answer(id, approveAll(ticked)));
    });
    const WorkflowOutcome outcome =
        run({Step::collectCaches(), Step::review(), Step::moveToTrash()}, reviewer);
    // Joined before the ASSERT, because leaving the test with a joinable thread would end the
    // process.
    user.join();
    EXPECT_FALSE(outcome.cancelled);
    ASSERT_TRUE(outcome.report);
    EXPECT_EQ(outcome.report->records.size(), 1u);
    EXPECT_EQ(outcome.report->count(DeletionStatus::movedToTrash), 1);
}

TEST_F(WorkflowRunnerTest, AReviewReplacedBeforeItIsAnsweredEndsTheRunDeclined) {
    makeCatalogData();
    PendingReview pending;
    PendingReviewer reviewer(pending);
    // Publishing over a waiting review declines it, and that ends the wait in the run's thread. No
    // answer to the first review is ever accepted.
    std::thread user([&] {
        const std::string id = reviewer.published.get_future().get();
        // The user opens a review of their own selection over the action's.
        pending.publish(ReviewRequest(CleanupPlan()).reply());
        EXPECT_FALSE(pending.answer(id, approveAll(CleanupPlan()))); // the old sheet's answer is ignored
    });
    const WorkflowOutcome outcome =
        run({Step::collectCaches(), Step::review(), Step::moveToTrash(), Step::report()}, reviewer);
    // The old answer may be refused after the run has already returned, so the thread is joined
    // before its local variables go away.
    user.join();
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.reports.empty());
    // The report step is not reached, so the review's event is the last one.
    EXPECT_EQ(outcome.events.back().message, L("Review cancelled. Nothing was removed."));
    for (const std::string& path : caches) EXPECT_TRUE(exists(path));
}

TEST_F(WorkflowRunnerTest, EventsCanBeReadAndTheRunCancelledFromAnotherThreadMeanwhile) {
    makeCatalogData();
    std::atomic<bool> done = false;
    // Touched only by the reader until it is joined, so it needs no lock; `done` is atomic because
    // both threads use it.
    std::vector<std::vector<WorkflowEvent>> seen;
    ScriptedReviewer reviewer = test::approvingReviewer();
    // Made before the reader starts, since run would otherwise assign the runner pointer while the
    // other thread reads it.
    newRunner();
    std::thread reader([&] {
        while (!done) seen.push_back(runner->events());
    });
    const WorkflowOutcome outcome =
        run({Step::collectCaches(), Step::review(), Step::moveToTrash(), Step::report()}, reviewer);
    done = true;
    reader.join();
    // Every copy is a prefix of the final log.
    for (const std::vector<WorkflowEvent>& copy : seen) {
        // Has to stop the test on failure, because std::equal would read past the end of a shorter
        // final log.
        ASSERT_LE(copy.size(), outcome.events.size());
        EXPECT_TRUE(std::equal(copy.begin(), copy.end(), outcome.events.begin()));
    }
    // A cancel after the run has ended must neither block nor add to the log.
    std::thread late([&] { runner->cancel(); });
    late.join();
    EXPECT_EQ(runner->events(), outcome.events);
}

} // namespace
} // namespace pelx
