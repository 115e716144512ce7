/*
 * Checks how AppModel's basket changes under each selection operation, and how a selection then
 * travels through a preview to a cleanup or to a waiting review request. The first test is a table
 * that compares basket, notification count and error message. The next ones look at the texts and
 * measurements an item gets from a duplicate group, a similar image or a scanned folder. The rest
 * follow previews: a new one replaces the old, an answer to a replaced one must do nothing, and a
 * confirmed one either starts the engine or answers the request behind it. Tests make their own
 * models, and wait with a time-out where a scan or cleanup runs in the background.
 */
#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "Model/AppModel.h"
#include "Model/ModelTestSuite.h"
#include "StorageAccounting/Measure.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

// Upper limit for the QTRY waits, in milliseconds. They poll and go on as soon as the condition
// holds, so a large value costs time only when a test fails.
constexpr int waitMs = 60'000;

// Tests count on a model made from this starting empty: staleAnswersDoNothing expects no
// operations at all, and secondCleanupIsRefused exactly one.
LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

// The default reason "held" marks an item the test put there itself. Operations that build their
// own item write another reason, so a kept item and a replaced one can be told apart.
CleanupItem candidate(std::string path, std::string reason = "held") {
    CleanupItem made;
    made.path = std::move(path);
    made.reason = std::move(reason);
    return made;
}

/// The selection as path to reason, the part of each item a row can tell apart.
using Selection = std::map<std::string, std::string>;

// Copies the basket into a sorted map, so a row compares equal whatever order the basket has.
// Category, risk and measurement are left out here; duplicateItemTexts checks those.
Selection selection(const AppModel& model) {
    Selection held;
    for (const auto& [path, item] : model.basket()) held[path] = item.reason;
    return held;
}

// Hard links are further names of the same file. Without any, keepOnly may select the copy; with
// some, it must not.
DuplicateFile copy(std::string path, std::vector<std::string> hardLinks = {}) {
    DuplicateFile file;
    file.path = std::move(path);
    file.hardLinkPaths = std::move(hardLinks);
    return file;
}

// The first ten digits of the digest reappear in copyReason, and the size of 4096 is expected
// again as the logical size in duplicateItemTexts, so change them together.
DuplicateGroup duplicateGroup(std::vector<DuplicateFile> files) {
    DuplicateGroup group;
    group.digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    group.logicalSize = 4096;
    group.files = std::move(files);
    return group;
}

// The default confidence of 0.876 has to show as 87% in similarReason: 87.6 is cut down, where
// rounding to the nearest would give 88.
SimilarGroup similarGroup(std::vector<std::string> paths, double confidence = 0.876) {
    SimilarGroup group;
    for (std::string& path : paths) {
        SimilarImage image;
        image.path = std::move(path);
        group.images.push_back(std::move(image));
    }
    // Read from the images because the paths were moved out above. The list must hold at least one
    // path, or front() has nothing to return.
    group.id = group.images.front().path;
    group.confidence = confidence;
    return group;
}

const std::string copyReason = "Identical content (SHA-256 0123456789…) to the copy you keep.";
// The count leaves out the picked image: a group of three gives "2 other images".
const std::string similarReason =
    "Looks similar to 2 other images (confidence 87%). Similar is not identical.";
// Expected both for a group with a single image and for a larger group whose other images are all
// selected.
const std::string lastImage = "At least one image of each group stays. Deselect another image first.";

} // namespace

// Qt Test runs each private slot as a test of its own. The class is declared in a source file, so
// the include of SelectionTest.moc at the end is needed for its meta-object.
class SelectionTest : public QObject {
    Q_OBJECT

private slots:
    /// Each row starts from a selection, runs one operation and checks the selection, the
    /// number of change notifications and the error message.
    void selectionRules() {
        // The rows capture these groups by reference, so the groups must outlive the loop that
        // runs the rows.
        const DuplicateGroup pair = duplicateGroup({copy("/d/a"), copy("/d/b")});
        // Copies b and c each have a second name, so keeping a selects neither of them and the
        // basket ends empty, although c was selected before.
        const DuplicateGroup linked =
            duplicateGroup({copy("/d/a"), copy("/d/b", {"/d/b2"}), copy("/d/c", {"/d/c2"})});
        // keepOnly and clearGroup are expected to notify once per file of the group, even for a
        // file that was not selected: clearing these three with a and b held still gives 3.
        const DuplicateGroup three = duplicateGroup({copy("/d/a"), copy("/d/b"), copy("/d/c")});
        const SimilarGroup single = similarGroup({"/s/1"});
        // With 2 and 3 held, picking 1 would select the whole group and is refused; with 2 alone
        // held, image 3 stays and picking 1 is allowed.
        const SimilarGroup images = similarGroup({"/s/1", "/s/2", "/s/3"});
        struct Row {
            const char* name;
            Selection before;
            std::function<void(AppModel&)> operation;
            Selection after;
            int notifications;
            // Empty where the operation must leave no error message.
            std::optional<std::string> error;
        };
        const std::vector<Row> rows = {
            {"toggle adds an absent path",
             {},
             [](AppModel& m) { m.toggle(candidate("/a", "new")); },
             {{"/a", "new"}},
             1,
             {}},
            {"toggle removes a selected path whatever item it holds",
             {{"/a", "held"}},
             [](AppModel& m) { m.toggle(candidate("/a", "other")); },
             {},
             1,
             {}},
            {"select replaces the item of a selected path",
             {{"/a", "held"}},
             [](AppModel& m) {
                 // One notification per item given, not per call: replacing /a and adding /b makes
                 // 2.
                 m.select({candidate("/a", "new"), candidate("/b", "new")});
             },
             {{"/a", "new"}, {"/b", "new"}},
             2,
             {}},
            {"select keeps the later of two items for one path",
             {},
             [](AppModel& m) {
                 // Both items are counted although they share a path, so 2 notifications leave a
                 // single entry behind.
                 m.select({candidate("/a", "first"), candidate("/a", "second")});
             },
             {{"/a", "second"}},
             2,
             {}},
            {"select of nothing changes nothing",
             {{"/a", "held"}},
             [](AppModel& m) { m.select({}); },
             {{"/a", "held"}},
             0,
             {}},
            {"deselect passes over paths not selected",
             {{"/a", "held"}},
             [](AppModel& m) {
                 // Unlike keepOnly and clearGroup, deselect notifies just for paths it really
                 // removes; neither of these is selected, so the count is 0.
                 m.deselect({"/b", "/c"});
             },
             {{"/a", "held"}},
             0,
             {}},
            {"deselect removes selected paths",
             {{"/a", "held"}, {"/b", "held"}},
             [](AppModel& m) {
                 // The absent /x adds nothing to the count: 1 for /a alone.
                 m.deselect({"/a", "/x"});
             },
             {{"/b", "held"}},
             1,
             {}},
            {"keepOnly selects exactly the other copy and drops the kept one",
             {{"/d/a", "held"}},
             [&](AppModel& m) { m.keepOnly(pair.files[0], pair); },
             {{"/d/b", copyReason}},
             2,
             {}},
            {"keepOnly never selects copies with other names",
             {{"/d/c", "held"}},
             [&](AppModel& m) { m.keepOnly(linked.files[0], linked); },
             {},
             3,
             {}},
            {"keepOnly replaces copies selected before",
             {{"/d/c", "held"}},
             [&](AppModel& m) { m.keepOnly(three.files[1], three); },
             {{"/d/a", copyReason}, {"/d/c", copyReason}},
             3,
             {}},
            {"clearGroup removes every copy, the kept one included",
             {{"/d/a", "held"}, {"/d/b", "held"}, {"/x", "held"}},
             [&](AppModel& m) { m.clearGroup(three); },
             {{"/x", "held"}},
             3,
             {}},
            {"toggleSimilar refuses the only image of a group",
             {},
             [&](AppModel& m) { m.toggleSimilar(single.images[0], single); },
             {},
             0,
             lastImage},
            {"toggleSimilar refuses the last unselected image",
             {{"/s/2", "held"}, {"/s/3", "held"}},
             [&](AppModel& m) { m.toggleSimilar(images.images[0], images); },
             {{"/s/2", "held"}, {"/s/3", "held"}},
             0,
             lastImage},
            {"toggleSimilar always deselects",
             {{"/s/1", "held"}, {"/s/2", "held"}},
             [&](AppModel& m) { m.toggleSimilar(images.images[1], images); },
             {{"/s/1", "held"}},
             1,
             {}},
            {"toggleSimilar selects while another image stays",
             {{"/s/2", "held"}},
             [&](AppModel& m) { m.toggleSimilar(images.images[0], images); },
             {{"/s/1", similarReason}, {"/s/2", "held"}},
             1,
             {}},
        };
        // A new model per row keeps a selection or an error message from leaking into the next
        // one. The first failing check ends the whole test, and the row's name tells where.
        for (const Row& row : rows) {
            AppModel model(memoryStore());
            for (const auto& [path, reason] : row.before) model.select({candidate(path, reason)});
            // Attached after the starting selection is in place, because select notifies too.
            // Attached earlier, a row with two held paths would count two notifications too many.
            QSignalSpy changes(&model, &AppModel::basketChanged);
            row.operation(model);
            QVERIFY2(selection(model) == row.after, row.name);
            QVERIFY2(changes.count() == row.notifications, row.name);
            QVERIFY2(model.errorMessage() == row.error, row.name);
        }
    }

    void duplicateItemTexts() {
        AppModel model(memoryStore());
        // The kept copy lies under the model's home so that its path is shortened to "~" in the
        // consequence. The model therefore has to exist before the group.
        DuplicateGroup group =
            duplicateGroup({copy(model.home() + "/Pictures/a.jpg"), copy("/d/b"), copy("/d/c")});
        // Allocated, private and logical size get different values (8192, 100, 4096), so a
        // measurement that mixed up two of them would fail below.
        group.files[1].allocatedSize = 8192;
        group.files[1].privateSize = 100;
        group.files[1].fileID = 42;
        // Set for the third copy alone, so b gets the short consequence and c the one with the
        // added sentence about shared storage.
        group.files[2].mayShareBlocks = true;
        model.keepOnly(group.files[0], group);
        // Refers into the basket, so the selection must not change while it is in use.
        const CleanupItem& plain = model.basket().at("/d/b");
        QCOMPARE(plain.category, CleanupCategory::duplicate);
        QCOMPARE(plain.risk, Risk::review);
        QCOMPARE(plain.consequence, std::string("This copy goes to the Trash; “~/Pictures/a.jpg” stays."));
        // Here the kept copy's path is in full, while the consequence shows it shortened.
        QCOMPARE(plain.verifyAgainst, std::optional<std::string>(group.files[0].path));
        QVERIFY(!plain.regeneration);
        QCOMPARE(plain.measurement.logical, int64_t{4096});
        QCOMPARE(plain.measurement.allocated, int64_t{8192});
        QCOMPARE(plain.measurement.privateSize, int64_t{100});
        QCOMPARE(plain.measurement.fileID, uint64_t{42});
        QCOMPARE(plain.measurement.files, int64_t{1});
        QCOMPARE(
            model.basket().at("/d/c").consequence,
            std::string("This copy goes to the Trash; “~/Pictures/a.jpg” stays. It may share its storage "
                        "with other files, so less space than its size may be freed."));
    }

    void similarItemIsMeasuredFromTheFile() {
        // Declared before the model, so the folder is removed after the model is gone.
        const TempDir folder;
        AppModel model(memoryStore());
        // The second path is not created. With two images the reason uses the singular, "1 other
        // image", and 0.5 shows as 50%.
        const SimilarGroup group = similarGroup({folder.writeFile("one.jpg", "jpeg"), "/s/gone"}, 0.5);
        model.toggleSimilar(group.images[0], group);
        // Refers to an entry that the toggles further down remove, so it must not be used after
        // them.
        const CleanupItem& picked = model.basket().at(group.images[0].path);
        QCOMPARE(picked.category, CleanupCategory::similarImage);
        QCOMPARE(picked.reason,
                 std::string("Looks similar to 1 other image (confidence 50%). Similar is not identical."));
        QCOMPARE(picked.consequence, std::string("This image goes to the Trash. The others stay."));
        // A file ID other than 0 shows that the file was read from disk: the group here carries
        // nothing but paths. The missing file below keeps 0, and -1 as its private size.
        QVERIFY(picked.measurement.fileID != 0);
        QVERIFY(picked.measurement.identity());
        // A path that can no longer be measured still enters, unmeasured.
        model.toggleSimilar(group.images[1], group);
        QVERIFY(!model.isSelected(group.images[1].path)); // the last unselected image stays
        // Deselecting the first image makes room: now one image stays unselected, and the second
        // may be picked.
        model.toggleSimilar(group.images[0], group);
        model.toggleSimilar(group.images[1], group);
        QCOMPARE(model.basket().at("/s/gone").measurement.fileID, uint64_t{0});
        QCOMPARE(model.basket().at("/s/gone").measurement.privateSize, int64_t{-1});
    }

    void itemForNode() {
        const TempDir folder;
        folder.writeFile("tree/sub/a.bin", std::string(10'000, 'a'));
        folder.writeFile("tree/sub/b.bin", std::string(20'000, 'b'));
        AppModel model(memoryStore());
        // Before a scan there is no tree to look the node up in, so even index 0 gives no item.
        QVERIFY(!model.item(0));
        model.startScan(folder / "tree");
        // The scan runs in the background; its result must be there before the tree is read.
        QTRY_VERIFY_WITH_TIMEOUT(model.scan(), waitMs);
        const ScanTree& tree = *model.scan()->tree;
        const int32_t sub = *tree.index(folder / "tree/sub");
        const std::optional<CleanupItem> made = model.item(sub);
        QVERIFY(made);
        QCOMPARE(made->path, folder / "tree/sub");
        QCOMPARE(made->category, CleanupCategory::largeFile);
        QCOMPARE(made->risk, Risk::review);
        QCOMPARE(made->reason, std::string("Selected by you in the storage analysis."));
        QCOMPARE(
            made->consequence,
            std::string("The item goes to the Trash. Pelx Clean cannot know whether you still need it."));
        QCOMPARE(made->regeneration, std::optional<std::string>("Not regenerated"));
        QVERIFY(made->measurement.isDirectory);
        // The folder counts the files below it, not itself: 2 files and 10'000 + 20'000 = 30'000
        // bytes.
        QCOMPARE(made->measurement.files, int64_t{2});
        QCOMPARE(made->measurement.logical, int64_t{30'000});
        // Compared with the tree instead of a fixed number, since allocated size depends on the
        // file system.
        QCOMPARE(made->measurement.allocated, tree[sub].allocatedSize);
        QCOMPARE(made->measurement.fileID, tree[sub].fileID);
        // An item made from the scan must carry the same identity as one measured directly, or the
        // two could not be matched as one file.
        QVERIFY2(made->measurement.identity() &&
                     made->measurement.identity() == Measure::item(folder / "tree/sub")->identity(),
                 "the same file as measured on disk");
        QVERIFY(made->measurement.modified);
        // Private size is known just where the scan measured sharing; otherwise it stays at -1,
        // the mark for not measured.
        if (!model.scan()->sharingMeasured) QCOMPARE(made->measurement.privateSize, int64_t{-1});
        // Making an item for a node does not select it.
        QVERIFY(model.basket().empty());
    }

    void reviewOpensPreviews() {
        AppModel model(memoryStore());
        // With an empty basket there is nothing to review, so no preview opens.
        model.reviewBasket();
        QVERIFY(!model.preview());
        CleanupItem folder = candidate("/p/folder");
        folder.measurement.isDirectory = true;
        model.select({folder, candidate("/p/folder/inside"), candidate("/p/file")});
        model.reviewBasket();
        QVERIFY(model.preview());
        // Copied, because the next review replaces the request in the model.
        const PreviewRequest first = *model.preview();
        QCOMPARE(first.mode, DeletionMode::moveToTrash);
        // A preview of the basket has no continuation. One opened by presentReview has, and
        // confirm then answers the request instead of starting a cleanup.
        QVERIFY(!first.continuation);
        QCOMPARE(first.plan.items().size(), size_t{2}); // the folder holds the file inside it
        model.reviewBasket();
        // Reviewing an unchanged basket still gives a new id, so an answer meant for the earlier
        // sheet can be recognised as stale.
        QVERIFY(model.preview()->id != first.id);
        // Folding the inner file into its folder affects the plan alone; the basket keeps all
        // three.
        QCOMPARE(model.basket().size(), size_t{3});

        TrashItem trashed;
        trashed.path = "/t/files/x";
        TrashItem other = trashed;
        other.path = "/t/files/y";
        TrashItem third = trashed;
        third.path = "/t/files/z";
        // An empty list opens nothing: the basket's preview, with its move to the Trash, is still
        // the one shown.
        model.reviewEmptyTrash({});
        QCOMPARE(model.preview()->mode, DeletionMode::moveToTrash);
        model.reviewEmptyTrash({trashed, other, third});
        QCOMPARE(model.preview()->mode, DeletionMode::permanent);
        QCOMPARE(model.preview()->plan.items().size(), size_t{3});
        for (const CleanupItem& item : model.preview()->plan.items()) {
            QCOMPARE(item.category, CleanupCategory::trash);
            QCOMPARE(item.risk, Risk::review);
            QCOMPARE(item.reason, std::string("Item already in the Trash."));
            QCOMPARE(item.consequence,
                     std::string("Deleted for good. It cannot be put back from the Trash afterwards."));
        }
        // Emptying the Trash has a plan of its own and leaves the user's selection alone.
        QCOMPARE(model.basket().size(), size_t{3});
    }

    /// A sheet answering a request the model no longer holds changes nothing.
    void staleAnswersDoNothing() {
        AppModel model(memoryStore());
        model.select({candidate("/p/a")});
        model.reviewBasket();
        const PreviewRequest old = *model.preview();
        model.reviewBasket();
        const PreviewRequest shown = *model.preview();
        // Both answers carry the replaced request. The preview shown must survive the cancel, and
        // the confirm must start no cleanup.
        model.cancelPreview(old);
        model.confirm(old, old.plan, false);
        QCOMPARE(model.preview()->id, shown.id);
        QVERIFY(!model.cleaning());
        model.cancelPreview(shown);
        QVERIFY(!model.preview());
        QVERIFY(model.operations().empty());
    }

    void actionReviewIsAnsweredOnce() {
        AppModel model(memoryStore());
        const CleanupPlan plan({candidate("/r/a"), candidate("/r/b")});

        // The test plays both sides: the model gets the reply end, and the test keeps the request
        // that a waiting run would hold.
        const ReviewRequest confirmed(plan);
        model.presentReview(confirmed.reply());
        const PreviewRequest shown = *model.preview();
        QVERIFY(shown.continuation);
        QCOMPARE(shown.plan, plan);
        // Stands for a user who took /r/b out in the sheet. The approval must carry this smaller
        // plan, not the one that was presented.
        const CleanupPlan reduced({candidate("/r/a")});
        model.confirm(shown, reduced, true);
        QVERIFY(!model.preview());
        QVERIFY(!model.cleaning());
        QVERIFY(!model.engine());
        // The answer is already given, so this returns at once. Called before confirm on the same
        // thread, it would wait for an answer that could not come.
        const std::optional<ReviewApproval> approval = confirmed.wait();
        QVERIFY(approval);
        QCOMPARE(approval->plan, reduced);
        // Built from the confirmed plan, so /r/b is not authorised. The last argument of confirm
        // arrives as the acknowledgement of high risk.
        QCOMPARE(approval->authorization.confirmedPaths, (std::unordered_set<std::string>{"/r/a"}));
        QVERIFY(approval->authorization.highRiskAcknowledged);

        const ReviewRequest declined(plan);
        model.presentReview(declined.reply());
        model.cancelPreview(*model.preview());
        // Checked before wait, so a request left unanswered fails the test here instead of
        // blocking it.
        QVERIFY(declined.isAnswered());
        QVERIFY(!declined.wait());
    }

    /// A review replaced before the user answered it is declined, so its run does not wait for
    /// ever; the new preview is the one confirm and cancel act on.
    void replacedReviewIsDeclined() {
        AppModel model(memoryStore());
        const ReviewRequest waiting(CleanupPlan({candidate("/r/a")}));
        model.presentReview(waiting.reply());
        const PreviewRequest replacedShown = *model.preview();
        model.select({candidate("/p/a")});
        model.reviewBasket();
        QVERIFY(waiting.isAnswered());
        QVERIFY(!waiting.wait());
        // Answers the replaced review. The basket's preview must stay open, which its missing
        // continuation confirms.
        model.confirm(replacedShown, replacedShown.plan, false);
        QVERIFY(model.preview());
        QVERIFY(!model.preview()->continuation);

        const ReviewRequest second(CleanupPlan({candidate("/r/b")}));
        const ReviewRequest third(CleanupPlan({candidate("/r/c")}));
        model.presentReview(second.reply());
        // One review replaces another in the same way: the second is declined, and the third stays
        // open until the cancel below.
        model.presentReview(third.reply());
        QVERIFY(second.isAnswered());
        QVERIFY(!third.isAnswered());
        model.cancelPreview(*model.preview());
        QVERIFY(third.isAnswered());
    }

    /// A sheet may confirm with the pending request itself; closing the request must not pull
    /// the plan out from under the cleanup.
    void confirmWithThePendingRequestItself() {
        const TempDir folder;
        const std::string path = folder.writeFile("a.txt", "a");
        AppModel model(memoryStore());
        model.select({candidate(path)});
        model.reviewBasket();
        // Both arguments come straight from the model's preview. Taking a local copy first, as the
        // other tests do, would no longer cover this case.
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(!model.cleaning(), waitMs);
        QVERIFY(model.lastReport());
        // The count is checked first because front() needs a record to return.
        QCOMPARE(model.lastReport()->records.size(), size_t{1});
        QCOMPARE(model.lastReport()->records.front().path, path);
    }

    /// A second confirm of the same sheet, or the review shortcut while the cleaning overlay
    /// shows, starts no second cleanup; the running one goes on to its report.
    void secondCleanupIsRefused() {
        const TempDir folder;
        AppModel model(memoryStore());
        model.select({candidate(folder.writeFile("a.txt", "a"))});
        model.reviewBasket();
        const PreviewRequest shown = *model.preview();
        model.confirm(shown, shown.plan, false);
        // Cleaning is already set when confirm returns, so the second confirm and the review below
        // meet a running cleanup.
        QVERIFY(model.cleaning());
        const EngineRef engine = model.engine();
        // Attached once the engine is set, so its start is not counted: 0 while the refused calls
        // run, then 1 when the cleanup ends.
        QSignalSpy engines(&model, &AppModel::engineChanged);
        model.confirm(shown, shown.plan, false);
        model.reviewBasket();
        QVERIFY(!model.preview());
        QCOMPARE(model.engine(), engine);
        QCOMPARE(engines.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!model.cleaning(), waitMs);
        QCOMPARE(engines.count(), 1);
        // A second cleanup would have left a second operation here.
        QCOMPARE(model.operations().size(), size_t{1});
        QVERIFY(model.showResults());
    }
};

// Hands the test out as a plain QObject, so the class itself can stay private to this source file.
std::unique_ptr<QObject> makeSelectionTest() { return std::make_unique<SelectionTest>(); }

} // namespace pelx::test

#include "SelectionTest.moc"
