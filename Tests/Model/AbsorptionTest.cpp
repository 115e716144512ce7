/*
 * Exercises AppModel::absorb, which takes a deletion report and drops what it lists from a live
 * model. A small folder is written once; filledModel builds a model over it, scans it if asked and
 * fills the lists directly, and summary turns the model's state into text fields. The table test
 * compares summaries around one report. The other tests cover the report history, the node lookup
 * for removed paths, the order of saves and a removal that arrives during a duplicate search. The
 * tests delete nothing on disk, so each model can scan the same folder again.
 */
#include <QSignalSpy>
#include <QTest>

#include "Model/AppModel.h"
#include "Model/ModelTestSuite.h"
#include "Model/RemovedPaths.h"
#include "Model/TestGate.h"
#include "Support/TempDir.h"

namespace pelx {

using test::TempDir;
using test::TestGate;

namespace {

constexpr int waitMs = 60'000;

/// What a row checks, each field as text of paths relative to the scanned root.
using Summary = std::map<std::string, std::string>;

// Each call takes a new id, so two reports with equal records still count as two. To save one
// report twice, copy it, as savesLandInOrder does.
DeletionReport reportOf(const std::vector<std::pair<std::string, DeletionStatus>>& records) {
    DeletionReport report;
    report.id = DeletionReport::newId();
    for (const auto& [path, status] : records) {
        DeletionRecord record;
        record.path = path;
        record.status = status;
        report.records.push_back(record);
    }
    return report;
}

} // namespace

/// Absorbing one report into a model holding a scan, every analysis list, the selection and
/// both kinds of groups: which entries leave, which stay, and what the tree shows afterwards.
class AbsorptionTest : public QObject {
    Q_OBJECT

    TempDir folder_;
    std::string root_;

    [[nodiscard]] std::string at(const std::string& relative) const {
        return relative.empty() ? root_ : root_ + "/" + relative;
    }
    // Works only for the root or a path below it: the prefix is cut off without being compared,
    // and a path shorter than the root makes substr throw.
    [[nodiscard]] std::string relative(const std::string& path) const {
        return path == root_ ? std::string("<root>") : path.substr(root_.size() + 1);
    }
    template <typename List>
    [[nodiscard]] std::string paths(const List& list) const {
        std::string text;
        for (const auto& element : list) text += (text.empty() ? "" : " ") + relative(element.path);
        return text;
    }
    [[nodiscard]] CleanupItem item(const std::string& relativePath) const {
        CleanupItem made;
        made.path = at(relativePath);
        return made;
    }

    /// A model scanned at the root and holding one entry per list, as the loaders would leave it.
    std::unique_ptr<AppModel> filledModel(bool scanned) {
        LaunchOptions launch;
        launch.storePath = "memory";
        auto model = std::make_unique<AppModel>(launch);
        if (scanned) {
            // A failed wait ends in qFatal because QVERIFY returns without a value, which this
            // function's return type does not allow.
            model->startScan(root_);
            // Until the after-scan search has let the tree go, marking would wait for it.
            if (!QTest::qWaitFor([&] { return model->scan() && model->treeReaders_.empty(); }, waitMs))
                qFatal("the fixture's scan did not end");
            const ScanTree& tree = *model->scan()->tree;
            // Both lie inside Caches/X, so removing that folder has to move them: the focus goes
            // up to Caches, the nearest folder left, and the selection is cleared.
            model->mapFocus_ = *tree.index(at("Caches/X/sub"));
            model->mapSelection_ = *tree.index(at("Caches/X/sub/f.txt"));
        }
        // Caches/X/sub lies inside Caches/X, while Caches/Xtra only starts with the same letters;
        // a prefix test without the slash would drop it too.
        model->caches_ = {item("Caches/X"), item("Caches/X/sub"), item("Caches/Xtra")};
        // Unlike the caches list, the basket loses only entries whose own path was removed:
        // Caches/X/sub stays in it when Caches/X goes.
        model->basket_ = {{at("Caches/X"), item("Caches/X")},
                          {at("Caches/X/sub"), item("Caches/X/sub")},
                          {at("Pics/a.jpg"), item("Pics/a.jpg")}};
        model->developer_ = {item("Dev/cache")};
        model->buildArtifacts_ = {item("Dev/build")};
        DownloadEntry download;
        download.path = at("Downloads/d.zip");
        model->downloads_ = {download};
        Leftover leftover;
        leftover.path = at("Leftovers/old");
        model->leftovers_ = {leftover};
        InstalledApp app;
        app.path = at("Apps/Tool.app");
        model->apps_ = {app};
        AssociatedFile associated;
        associated.path = at("Support/Tool/cfg");
        model->associated_ = {{app.path, {associated}}};
        DuplicateResult duplicates;
        // Pruning changes the groups but not this count, so it reads 7 in all rows.
        duplicates.candidates = 7;
        DuplicateGroup copies;
        copies.digest = "d1";
        for (const char* name : {"Pics/a.jpg", "Pics/b.jpg", "Pics/c.jpg"}) {
            DuplicateFile file;
            file.path = at(name);
            copies.files.push_back(file);
        }
        duplicates.groups = {copies};
        model->duplicates_ = duplicates;
        SimilarResult similar;
        // Losing one image drops the pair, since a group needs two members, but leaves the group
        // of three. The id is the first image's path and stays the same even when that image is
        // removed.
        for (const std::vector<const char*>& names :
             {std::vector<const char*>{"Img/1.png", "Img/2.png"}, {"Img/3.png", "Img/4.png", "Img/5.png"}}) {
            SimilarGroup group;
            for (const char* name : names) {
                SimilarImage image;
                image.path = at(name);
                group.images.push_back(image);
            }
            group.id = group.images.front().path;
            similar.groups.push_back(group);
        }
        model->similar_ = similar;
        return model;
    }

    // The duplicate and similar results must be set, as both are dereferenced. Without a scan the
    // two map fields are absent, so compare only summaries of models that were both scanned or
    // both not.
    [[nodiscard]] Summary summary(const AppModel& model, qint64 treeVersionBefore) const {
        // These three are built by appending in loops that may not run; without the empty entries
        // their keys could be missing.
        Summary made{{"associated", ""}, {"similar", ""}, {"removed nodes", ""}};
        made["caches"] = paths(model.caches());
        std::vector<CleanupItem> selected;
        for (const auto& [path, item] : model.basket()) selected.push_back(item);
        made["basket"] = paths(selected);
        made["developer"] = paths(model.developer()) + " | " + paths(model.buildArtifacts());
        made["downloads"] = paths(model.downloads());
        made["leftovers"] = paths(model.leftovers());
        made["apps"] = paths(model.apps());
        for (const auto& [app, files] : model.associated())
            made["associated"] += relative(app) + "=" + paths(files);
        made["duplicates"] = "candidates " + std::to_string(model.duplicates()->candidates);
        for (const DuplicateGroup& group : model.duplicates()->groups)
            made["duplicates"] += "; " + group.digest + ": " + paths(group.files);
        for (const SimilarGroup& group : model.similar()->groups)
            made["similar"] += relative(group.id) + ": " + paths(group.images) + "; ";
        made["tree version"] = std::to_string(model.treeVersion() - treeVersionBefore);
        made["trash load"] = model.trashPhase() == TaskPhase::idle() ? "no" : "yes";
        made["operations"] = std::to_string(model.operations().size());
        if (!model.scan()) return made;
        const ScanTree& tree = *model.scan()->tree;
        // The set sorts the paths, so the text does not depend on node numbering. A space follows
        // each path, the last one too, and the rows have to include it.
        std::set<std::string> removed;
        for (int32_t node = 0; node < tree.count(); ++node)
            if (tree[node].flags.contains(NodeFlags::removed)) removed.insert(relative(tree.path(node)));
        for (const std::string& path : removed) made["removed nodes"] += path + " ";
        made["map focus"] = relative(tree.path(model.mapFocus()));
        made["map selection"] = model.mapSelection() ? relative(tree.path(*model.mapSelection())) : "none";
        return made;
    }

private slots:
    // Qt Test runs this once, before the test slots. Leftovers, Dev, Support, Img/4.png and
    // Img/5.png are not written: they exist only as list entries, have no tree node and so cannot
    // show up among the removed nodes.
    void initTestCase() {
        for (const char* file :
             {"Caches/X/sub/f.txt", "Caches/Xtra/f.txt", "Pics/a.jpg", "Pics/b.jpg", "Pics/c.jpg",
              "Img/1.png", "Img/2.png", "Img/3.png", "Downloads/d.zip", "Apps/Tool.app/bin"})
            folder_.writeFile(std::string("root/") + file, file);
        root_ = folder_ / "root";
    }

    // A row names only the fields that differ from the untouched model; the others must stay as
    // they were, so an unintended change fails the row.
    void pruningTable() {
        using enum DeletionStatus;
        struct Row {
            const char* name;
            bool scanned;
            std::vector<std::pair<std::string, DeletionStatus>> records; // relative paths
            Summary changes;                                             // over the untouched state
        };
        // Only movedToTrash and permanentlyDeleted count as removal. A group goes once fewer than
        // two members remain. Removing Support/Tool empties the application's associated files but
        // keeps its key, hence "Apps/Tool.app=". Removing the root empties the lists except the
        // basket, marks no node and leaves the map where it was, though the tree version still
        // rises.
        const std::vector<Row> rows = {
            {"nothing removed",
             true,
             {{"Caches/X", skipped}, {"Pics/a.jpg", failed}, {"Img/1.png", requiresManualAction}},
             {}},
            {"a folder and everything in it, not its namesake",
             true,
             {{"Caches/X", movedToTrash}},
             {{"caches", "Caches/Xtra"},
              {"basket", "Caches/X/sub Pics/a.jpg"},
              {"removed nodes", "Caches/X Caches/X/sub Caches/X/sub/f.txt "},
              {"map focus", "Caches"},
              {"map selection", "none"}}},
            {"two of three copies drop the group",
             true,
             {{"Pics/a.jpg", movedToTrash}, {"Pics/b.jpg", permanentlyDeleted}},
             {{"basket", "Caches/X Caches/X/sub"},
              {"duplicates", "candidates 7"},
              {"removed nodes", "Pics/a.jpg Pics/b.jpg "}}},
            {"one of three copies keeps the group and its digest",
             true,
             {{"Pics/c.jpg", movedToTrash}},
             {{"duplicates", "candidates 7; d1: Pics/a.jpg Pics/b.jpg"}, {"removed nodes", "Pics/c.jpg "}}},
            {"a pair of images goes, a larger group keeps its id",
             true,
             {{"Img/1.png", movedToTrash}, {"Img/3.png", movedToTrash}},
             {{"similar", "Img/3.png: Img/4.png Img/5.png; "}, {"removed nodes", "Img/1.png Img/3.png "}}},
            {"applications keep their associated entry",
             true,
             {{"Apps/Tool.app", movedToTrash},
              {"Support/Tool", movedToTrash},
              {"Downloads/d.zip", movedToTrash},
              {"Leftovers/old", movedToTrash},
              {"Dev", movedToTrash}},
             {{"apps", ""},
              {"associated", "Apps/Tool.app="},
              {"downloads", ""},
              {"leftovers", ""},
              {"developer", " | "},
              {"removed nodes", "Apps/Tool.app Apps/Tool.app/bin Downloads/d.zip "}}},
            {"the scanned root is never marked",
             true,
             {{"", movedToTrash}},
             {{"caches", ""},
              {"developer", " | "},
              {"downloads", ""},
              {"leftovers", ""},
              {"apps", ""},
              {"associated", "Apps/Tool.app="},
              {"duplicates", "candidates 7"},
              {"similar", ""}}},
            {"without a scan the lists are still pruned",
             false,
             {{"Caches/X", movedToTrash}},
             {{"caches", "Caches/Xtra"}, {"basket", "Caches/X/sub Pics/a.jpg"}, {"tree version", "0"}}},
        };
        for (const Row& row : rows) {
            const std::unique_ptr<AppModel> model = filledModel(row.scanned);
            // The baseline, taken before the report; passing the model's current version makes its
            // "tree version" field 0.
            Summary expected = summary(*model, model->treeVersion());
            expected["operations"] = "1";
            // Anything removed bumps the tree and reloads the Trash.
            if (std::ranges::any_of(row.records, [](const auto& record) {
                    return record.second == movedToTrash || record.second == permanentlyDeleted;
                })) {
                expected["tree version"] = row.scanned ? "1" : "0";
                expected["trash load"] = "yes";
            }
            for (const auto& [field, value] : row.changes) expected[field] = value;
            const qint64 before = model->treeVersion();
            std::vector<std::pair<std::string, DeletionStatus>> records;
            for (const auto& [path, status] : row.records) records.emplace_back(at(path), status);
            model->absorb(ArrivingReport(reportOf(records)));
            // Read straight after absorb, without running the event loop: pruning and marking must
            // be finished when the call returns, and the Trash load must have left its idle phase.
            const Summary found = summary(*model, before);
            // A field misspelt in a row adds a key to expected; this check then fails before
            // found.at() can throw.
            QCOMPARE(found.size(), expected.size());
            for (const auto& [field, value] : expected)
                QVERIFY2(found.at(field) == value,
                         (std::string(row.name) + ": " + field + " is \"" + found.at(field) + "\"").c_str());
            // Lets a running Trash load end before the row's model is destroyed.
            QTRY_VERIFY_WITH_TIMEOUT(!model->trashPhase().isRunning(), waitMs);
        }
    }

    /// Reports are listed newest first with no cap, and stored.
    void reportsPileUpNewestFirst() {
        const std::unique_ptr<AppModel> model = filledModel(false);
        // These 200 copies of one empty report go into the list but not into the store, so the
        // list ends at 202 entries while the store holds only the two absorbed ones.
        model->setOperations(ReportList(200, reportOf({})));
        const DeletionReport first = reportOf({{at("Caches/Xtra"), DeletionStatus::skipped}});
        const DeletionReport second = reportOf({{at("Caches/Xtra"), DeletionStatus::skipped}});
        model->absorb(ArrivingReport(first));
        model->absorb(ArrivingReport(second));
        QCOMPARE(model->operations().size(), size_t{202});
        QCOMPARE(model->operations()[0].id, second.id);
        QCOMPARE(model->operations()[1].id, first.id);
        QCOMPARE(model->store()->operations(10).size(), size_t{2});
    }

    /// Removed paths find their nodes folder by folder exactly as the tree's own lookup does,
    /// also for the root, paths not in plain form, names that extend a sibling's and paths
    /// outside the tree.
    void removedPathsFindTheTreesNodes() {
        const std::unique_ptr<AppModel> model = filledModel(true);
        const ScanTree& tree = *model->scan()->tree;
        const std::vector<std::string> paths = {at("Caches/X/sub/f.txt"),
                                                at("Caches/X"),
                                                at("Caches/Xtra"),
                                                at("Caches/X/sub"),
                                                at(""),
                                                root_ + "/",
                                                at("Caches//X/sub"),
                                                at("Caches/X/sub/"),
                                                at("Caches/missing"),
                                                at("Caches/X/sub/f.txt/inner"),
                                                "/elsewhere/file",
                                                "relative",
                                                at("Pics/a.jpg")};
        std::vector<int32_t> expected;
        // The tree's own lookup is the reference. Nine of the 13 paths resolve: the root twice,
        // Caches/X/sub three times, and f.txt, Caches/X, Caches/Xtra and Pics/a.jpg once each.
        for (const std::string& path : paths)
            if (const std::optional<int32_t> node = tree.index(path)) expected.push_back(*node);
        QCOMPARE(expected.size(), size_t{9});
        // Whole vectors are compared, so nodesOf must keep the input's order and repeats and skip
        // paths without a node.
        QCOMPARE(RemovedPaths::nodesOf(tree, paths), expected);
    }

    /// Reports are written off the main thread, in the order given: a later copy of a report
    /// replaces the earlier one however long that took to encode, and erasing the history leaves
    /// none behind.
    void savesLandInOrder() {
        const std::unique_ptr<AppModel> model = filledModel(false);
        std::vector<std::pair<std::string, DeletionStatus>> records;
        // So many records make the first report slow to encode; a small copy saved independently
        // could overtake it.
        for (int i = 0; i < 20'000; ++i)
            records.emplace_back(at("Caches/Xtra/" + std::to_string(i)), DeletionStatus::skipped);
        const DeletionReport large = reportOf(records);
        // The copy keeps the id, which makes it the same report to the store. Erasing from begin()
        // + 1 leaves it one record.
        DeletionReport later = large;
        later.records.erase(later.records.begin() + 1, later.records.end());
        model->absorb(ArrivingReport(large));
        model->absorb(ArrivingReport(later));
        const std::vector<DeletionReport> stored = model->store()->operations(10);
        QCOMPARE(stored.size(), size_t{1});
        // One record means the later copy won; 20,000 would mean the large one landed last.
        QCOMPARE(stored.front().records.size(), size_t{1});

        model->absorb(ArrivingReport(large));
        // Follows the slow save at once: that save must not land after the erase and bring the
        // report back.
        model->eraseHistory();
        QVERIFY(model->store()->operations(10).empty());
    }

    /// While a duplicate search reads the tree, absorption leaves the tree alone and the marking
    /// follows when the search ends; the search's result comes without the removed file.
    void markingWaitsForASearch() {
        auto gate = std::make_shared<TestGate>();
        LaunchOptions launch;
        launch.storePath = "memory";
        ModelServices services;
        // Puts the gate in front of the real hash, so the search is held while it reads the tree.
        // The captured shared pointer keeps the gate alive as long as the sampler exists.
        services.duplicateSampler = [gate](const std::string& path, int64_t size) {
            gate->pass();
            return DuplicateFinder::sampleHash(path, size);
        };
        AppModel model(launch, services);
        // The test files are only a few bytes long, so a larger minimum would keep them out of the
        // search.
        model.setDuplicateMinimumMB(0);
        model.startScan(root_);
        QTRY_VERIFY_WITH_TIMEOUT(!model.scanPhase().isRunning(), waitMs);
        model.findDuplicates();
        const ScanTree& tree = *model.scan()->tree;
        const int32_t gone = *tree.index(at("Pics/a.jpg"));
        model.absorb(ArrivingReport(reportOf({{at("Pics/a.jpg"), DeletionStatus::movedToTrash}})));
        // The report has been absorbed, but the search still reads the tree, so the node must be
        // unmarked.
        QVERIFY(!tree[gone].flags.contains(NodeFlags::removed));
        gate->open();
        // Waiting runs the event loop so that the search can finish; once the phase reads done,
        // the postponed marking must have happened too.
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QVERIFY(tree[gone].flags.contains(NodeFlags::removed));
        for (const DuplicateGroup& group : model.duplicates()->groups)
            QVERIFY(std::ranges::find(group.files, at("Pics/a.jpg"), &DuplicateFile::path) ==
                    group.files.end());
        QTRY_VERIFY_WITH_TIMEOUT(!model.trashPhase().isRunning(), waitMs);
    }
};

// Hands the test out as a plain QObject, so a caller needs no definition of the class. The moc
// file is included below because a Q_OBJECT class defined in a .cpp file needs its generated code
// compiled there.
std::unique_ptr<QObject> test::makeAbsorptionTest() { return std::make_unique<AbsorptionTest>(); }

} // namespace pelx

#include "AbsorptionTest.moc"
