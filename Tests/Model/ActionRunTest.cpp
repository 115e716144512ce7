/*
 * Runs actions on an AppModel and checks what they leave on disk, in the store and in the model's
 * own lists. The usual path is to write files into a temporary home, start a run, wait until the
 * model shows the run's review as a preview, answer it, and wait until no run is left. A run goes
 * on after the call that started it returns, so results are read after a wait that keeps the event
 * loop turning. A confirmed review leads to a move and a stored report; a declined one ends the
 * run with the files in place.
 */
#include <filesystem>

#include <QSignalSpy>
#include <QTest>

#include "Model/AppModel.h"
#include "Model/ModelTestSuite.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

// An upper limit, not a delay: the waiting macros poll and go on as soon as their condition holds,
// so a large value costs time in a failing test alone.
constexpr int waitMs = 60'000;
using Step = WorkflowStep;

// Asks about the entry itself without following a link, so a link whose target is gone still
// counts as existing.
bool exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

/// A home whose cache folder and session log the caches step collects and whose Downloads the
/// downloads step collects, with a model on it.
struct ActionHome {
    ActionHome() {
        // The cache entry is expected as its folder, not as the blob in it: the parent of
        // ".cache/com.example.editor/blob" is ".cache/com.example.editor". The log stands for
        // itself, so a full collection gives two items.
        caches = {parent(home.writeFile(".cache/com.example.editor/blob", std::string(100'000, 'c'))),
                  home.writeFile(".xsession-errors", std::string(80'000, 'l'))};
        downloads = {home.writeFile("Downloads/setup.bin", std::string(90'000, 'd'))};
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home.path();
        model = std::make_unique<AppModel>(launch);
    }
    // Cuts at the last slash, so "/a/b" gives "/a". A path without a slash comes back whole.
    static std::string parent(const std::string& path) { return path.substr(0, path.rfind('/')); }

    // Declared before the model and so destroyed after it: the folder must outlast a model that
    // may still be working in it.
    TempDir home;
    std::vector<std::string> caches;
    std::vector<std::string> downloads;
    std::unique_ptr<AppModel> model;
};

// The name defaults to one shared text, so tests tell actions apart by id.
Workflow action(std::string id, std::vector<WorkflowStep> steps, std::string name = "Test") {
    return Workflow{std::move(id), std::move(name), std::move(steps), false};
}

/// Waits for the running action's review in the preview and answers it: every item, or declined.
void answerReview(AppModel& model, bool confirm) {
    // The continuation marks a review that belongs to a run; one opened from the user's basket has
    // none. On a timeout the macro returns from this helper alone and the caller carries on, so a
    // caller that loops has to check for the failure itself.
    QTRY_VERIFY_WITH_TIMEOUT(model.preview() && model.preview()->continuation, waitMs);
    // A copy, because answering takes the preview away from the model while the request is still
    // needed.
    const PreviewRequest request = *model.preview();
    if (confirm)
        model.confirm(request, request.plan, false);
    else
        model.cancelPreview(request);
}

// Works because run() sets the running id before it returns. Otherwise this could see no run at
// all and return before the work began.
void waitForTheEnd(AppModel& model) { QTRY_VERIFY_WITH_TIMEOUT(!model.runningWorkflow(), waitMs); }

std::vector<std::string> ids(const WorkflowList& workflows) {
    std::vector<std::string> found;
    for (const Workflow& workflow : workflows) found.push_back(workflow.id);
    return found;
}

// Skipped and failed records are left out. The paths are sorted so that comparisons don't depend
// on the order in which a run handled its items.
std::vector<std::string> movedPaths(const DeletionReport& report) {
    std::vector<std::string> paths;
    for (const DeletionRecord& record : report.records)
        if (record.status == DeletionStatus::movedToTrash) paths.push_back(record.path);
    std::ranges::sort(paths);
    return paths;
}

// Takes its argument by value, so the fixture's own list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::ranges::sort(paths);
    return paths;
}

} // namespace

class ActionRunTest : public QObject {
    Q_OBJECT

private slots:
    void savedActionsFollowTheBuiltIns() {
        LaunchOptions launch;
        launch.storePath = "memory";
        AppModel model(launch);
        const std::vector<std::string> builtIns = ids(Workflow::builtIns());
        // The positions below rest on this number: with four built-ins at 0 to 3, "A" is at 4 and
        // "B" at 5.
        QCOMPARE(builtIns.size(), std::size_t{4});
        QCOMPARE(ids(model.workflows()), builtIns);

        // Saved as B, A, C under one shared name but expected as A, B, C, so the order follows the
        // id and not the time of saving.
        model.save(action("B", {Step::review()}));
        model.save(action("A", {Step::review()}));
        model.save(action("C", {Step::review()}));
        std::vector<std::string> expected = builtIns;
        expected.insert(expected.end(), {"A", "B", "C"});
        QCOMPARE(ids(model.workflows()), expected);

        // Saved again under its id: replaced in place.
        model.save(action("B", {Step::report()}, "Renamed"));
        // "Renamed" sorts before "Test", yet the action keeps its place, so the name has no part
        // in the order.
        QCOMPARE(ids(model.workflows()), expected);
        QCOMPARE(model.workflows()[5].name, std::string("Renamed"));
        QCOMPARE(model.workflows()[5].steps, std::vector<WorkflowStep>{Step::report()});

        model.deleteWorkflow("A");
        expected.erase(expected.begin() + 4);
        QCOMPARE(ids(model.workflows()), expected);
        // Deleting an unknown id changes nothing.
        model.deleteWorkflow("missing");
        QCOMPARE(ids(model.workflows()), expected);

        // A model opened on the same store lists the same actions.
        QCOMPARE(model.store()->documents<Workflow>(Workflow::documentKind).size(), std::size_t{2});

        const TempDir folder;
        LaunchOptions broken;
        // A file of 4096 letters cannot be opened as a database. The model must still start and
        // offer the built-ins, while an action saved to it does not enter the list.
        broken.storePath = folder.writeFile("not-a-database", std::string(4096, 'x'));
        AppModel storeless(broken);
        storeless.save(action("A", {Step::review()}));
        QCOMPARE(ids(storeless.workflows()), builtIns);
    }

    void anInvalidActionReportsItsCase() {
        ActionHome fixture;
        AppModel& model = *fixture.model;
        model.run(action("E", {}));
        // Even an action without steps counts as running at first; its failure arrives later, like
        // that of a longer run.
        QCOMPARE(model.runningWorkflow(), OptionalText("E"));
        waitForTheEnd(model);
        QVERIFY(model.workflowEvents().empty());
        // The message carries the bare name of the error case, here "empty", in place of the %@.
        QCOMPARE(model.errorMessage(), OptionalText(L("The action could not run: %@", "empty")));
        QVERIFY(!model.showResults());
    }

    void aConfirmedReviewMovesAndShowsTheReport() {
        ActionHome fixture;
        AppModel& model = *fixture.model;
        const Workflow cleaning = action("R", {Step::collectCaches(), Step::review(), Step::moveToTrash()});
        model.run(cleaning);
        model.run(action("other", {Step::report()})); // one run at a time
        // The second call was dropped, neither queued nor put in place of the first.
        QCOMPARE(model.runningWorkflow(), OptionalText("R"));
        QVERIFY(model.workflowEvents().empty());

        answerReview(model, true);
        waitForTheEnd(model);
        QVERIFY(!model.errorMessage());
        QCOMPARE(model.operations().size(), std::size_t{1});
        QCOMPARE(model.store()->operations(200).size(), std::size_t{1});
        QVERIFY(model.showResults());
        // The report shown is the same one that heads the list of operations.
        QCOMPARE(model.lastReport(), OptionalReport(model.operations().front()));
        QCOMPARE(movedPaths(*model.lastReport()), sorted(fixture.caches));
        for (const std::string& path : fixture.caches) QVERIFY(!exists(path));
        // The whole log, the last step's line included.
        QCOMPARE(model.workflowEvents().size(), std::size_t{3});
        // The count is 2 because the cache folder is one item, whatever it holds, and the log is
        // the other.
        QCOMPARE(model.workflowEvents().back().message,
                 L("Moved %d items to the Trash; %d skipped, %d failed.", 2, 0, 0));
        QVERIFY(!model.preview());
    }

    void aDeclinedReviewRemovesNothing() {
        ActionHome fixture;
        AppModel& model = *fixture.model;
        model.run(action("R", {Step::collectCaches(), Step::review(), Step::moveToTrash()}));
        answerReview(model, false);
        waitForTheEnd(model);
        // The run stops at the review, so the move step after it has no effect. Declining is a
        // normal end: there is an event to read but no error message and no report.
        QCOMPARE(model.workflowEvents().back().message, L("Review cancelled. Nothing was removed."));
        QVERIFY(model.operations().empty());
        QVERIFY(!model.showResults());
        QVERIFY(!model.errorMessage());
        for (const std::string& path : fixture.caches) QVERIFY(exists(path));
    }

    /// Items moved early in a run keep their record whatever happens later: every report the run
    /// made is stored and listed in order, the last one is shown, and each item can be put back.
    void everyMoveOfARunIsRecorded() {
        // The answers are given in order, one to a review. The number of reports equals the number
        // of confirmed reviews, since a move that was never reached makes none.
        struct Case {
            const char* name;
            std::vector<WorkflowStep> steps;
            std::vector<bool> answers;
            std::size_t reports;
            bool failed;
        };
        // The second move must take what was collected after the first one: its report is later
        // compared with the downloads alone, without the caches.
        const std::vector<WorkflowStep> twoMoves{Step::collectCaches(), Step::review(),
                                                 Step::moveToTrash(),   Step::collectDownloads(-1),
                                                 Step::review(),        Step::moveToTrash()};
        const std::vector<Case> cases{
            {"a later review declined", twoMoves, {true, false}, 1, false},
            {"a later step failed",
             {Step::collectCaches(), Step::review(), Step::moveToTrash(),
              Step::scanFolder("/proc/no/such/folder")},
             {true},
             1,
             true},
            {"two moves", twoMoves, {true, true}, 2, false},
        };
        for (const Case& c : cases) {
            ActionHome fixture;
            AppModel& model = *fixture.model;
            model.run(action("R", c.steps));
            for (const bool answer : c.answers) {
                answerReview(model, answer);
                // A failed check inside answerReview ends just that helper. Without this line the
                // loop would go on with a run that never got its answer.
                if (QTest::currentTestFailed()) return;
            }
            waitForTheEnd(model);
            QVERIFY2(model.operations().size() == c.reports, c.name);
            QVERIFY2(model.store()->operations(200).size() == c.reports, c.name);
            // Newest first: the caches' report was made first.
            QVERIFY2(movedPaths(model.operations().back()) == sorted(fixture.caches), c.name);
            // With one report the front and the back of the list are the same; with two, the front
            // is the downloads' report and is the one on show.
            QVERIFY2(model.lastReport() == OptionalReport(model.operations().front()), c.name);
            QVERIFY2(model.showResults(), c.name);
            if (c.reports == 2)
                QVERIFY2(movedPaths(model.operations().front()) == fixture.downloads, c.name);
            else
                QVERIFY2(exists(fixture.downloads.front()), c.name);
            if (c.failed)
                QVERIFY2(model.errorMessage() ==
                             OptionalText(L("The action could not run: %@",
                                            std::string("rootNotFound(\"/proc/no/such/folder\")"))),
                         c.name);
            else
                QVERIFY2(!model.errorMessage(), c.name);

            // Every trashed item comes back from the model.
            const ReportList reports = model.operations();
            // The loop walks a copy, since putting an item back marks it as restored in the
            // model's own reports.
            for (const DeletionReport& report : reports)
                for (const std::string& path : movedPaths(report)) {
                    QVERIFY2(!exists(path), c.name);
                    // The path was taken from these very records, so the search finds it and the
                    // result can be dereferenced unchecked.
                    const auto record = std::ranges::find(report.records, path, &DeletionRecord::path);
                    model.restore(*record, report);
                    // Putting back ends later than the call, so the file is looked for only after
                    // the model is idle again.
                    QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
                    QVERIFY2(exists(path), c.name);
                }
            // The failed case is excused because the message of its run may still stand; in the
            // others an error here would come from putting back.
            QVERIFY2(!model.errorMessage() || c.failed, c.name);
        }
    }

    void aReplacedReviewEndsTheRun() {
        ActionHome fixture;
        AppModel& model = *fixture.model;
        CleanupItem own;
        own.path = fixture.downloads.front();
        // Fills the basket, so that the user's own review has something to show later.
        model.select({own});
        model.run(action("R", {Step::collectCaches(), Step::review(), Step::moveToTrash()}));
        QTRY_VERIFY_WITH_TIMEOUT(model.preview() && model.preview()->continuation, waitMs);
        // Kept so that it can be answered after another review has taken its place.
        const PreviewRequest actionReview = *model.preview();
        model.reviewBasket(); // the user's own review over the action's
        waitForTheEnd(model);
        QCOMPARE(model.workflowEvents().back().message, L("Review cancelled. Nothing was removed."));
        QVERIFY(model.operations().empty());
        // No continuation: the preview now on show is the user's and not the run's.
        QVERIFY(model.preview() && !model.preview()->continuation);
        // The replaced sheet's answer comes too late and changes nothing.
        model.confirm(actionReview, actionReview.plan, false);
        // The different id shows that the late answer neither closed the user's review nor brought
        // the old one back.
        QVERIFY(model.preview() && model.preview()->id != actionReview.id);
        for (const std::string& path : fixture.caches) QVERIFY(exists(path));
    }

    void aModelGoingAwayEndsTheRunWaitingForItsReview() {
        ActionHome fixture;
        fixture.model->run(action("R", {Step::collectCaches(), Step::review(), Step::moveToTrash()}));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.model->preview(), waitMs);
        // The model is destroyed while the run is still waiting for an answer that nobody will
        // give. If the run were not ended, this call would hang.
        fixture.model.reset(); // returns: the run was declined and its work ended
        for (const std::string& path : fixture.caches) QVERIFY(exists(path));
    }

    /// The insides of an installed application are for its package tool alone: an action's
    /// duplicate search never offers a copy there, and its move refuses one confirmed anyway.
    /// The Flatpak installation is reached through a link, so only the list the model reads in
    /// the background names the folder its files really lie in.
    void anActionLeavesTheInsidesOfAnInstalledApplicationAlone() {
        const TempDir folder;
        const std::string home = folder.makeDir("home");
        // Three files get these same bytes, so by content alone they would form one group of
        // three.
        const std::string same(70'000, 's');
        const std::string inside = folder.writeFile(
            "home/disk/flatpak/app/org.example.Notes/x86_64/stable/active/files/lib.so", same);
        // The link below can't be created unless its parent folder exists.
        folder.makeDir("home/.local/share");
        std::filesystem::create_directory_symlink(folder / "home/disk/flatpak",
                                                  folder / "home/.local/share/flatpak");
        const std::string kept = folder.writeFile("home/Documents/a.bin", same);
        const std::string copy = folder.writeFile("home/Documents/b.bin", same);
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home;
        AppModel model(launch);
        // Attached before the event loop first runs, so the list that arrives from the background
        // is counted. The run must wait for it, because the link alone doesn't name the real
        // folder.
        QSignalSpy insides(&model, &AppModel::applicationInsidesChanged);
        QTRY_COMPARE_WITH_TIMEOUT(insides.count(), 1, waitMs);

        model.run(action(
            "D", {Step::scanFolder(home), Step::findDuplicates(0), Step::review(), Step::moveToTrash()}));
        QTRY_VERIFY_WITH_TIMEOUT(model.preview() && model.preview()->continuation, waitMs);
        const PreviewRequest request = *model.preview();
        std::vector<std::string> offered;
        for (const CleanupItem& item : request.plan.items()) offered.push_back(item.path);
        // Of the three equal files, a.bin is the copy that stays and lib.so is not offered, which
        // leaves b.bin.
        QCOMPARE(offered, std::vector<std::string>{copy});

        // As if a sheet let an inside file through with the copy.
        std::vector<CleanupItem> confirmed = request.plan.items();
        CleanupItem extra;
        extra.path = inside;
        extra.measurement = Measure::item(inside).value();
        confirmed.push_back(extra);
        // The plan passed here differs from the one in the request, and it is this plan that the
        // run works through. The move step therefore has to check for itself.
        model.confirm(request, CleanupPlan(confirmed), false);
        waitForTheEnd(model);
        QVERIFY(model.lastReport());
        const DeletionReport& report = *model.lastReport();
        QCOMPARE(movedPaths(report), std::vector<std::string>{copy});
        const auto refused = std::ranges::find(report.records, inside, &DeletionRecord::path);
        // A refused item still gets a record with its reason, so a missing record is a failure and
        // must be caught before the iterator is used.
        QVERIFY(refused != report.records.end());
        QCOMPARE(refused->status, DeletionStatus::skipped);
        QCOMPARE(refused->detail,
                 L("Protected: %@", L("Part of an installed application. Use its removal command instead.")));
        QVERIFY(exists(inside));
        QVERIFY(exists(kept));
    }
};

std::unique_ptr<QObject> makeActionRunTest() { return std::make_unique<ActionRunTest>(); }

} // namespace pelx::test

#include "ActionRunTest.moc"
