#include <condition_variable>
#include <mutex>

#include <QSignalSpy>
#include <QTest>

#include "Model/AppModel.h"
#include "Model/ModelServices.h"
#include "Model/ModelTestSuite.h"
#include "Model/SilentUserFolders.h"
#include "Model/TestGate.h"
#include "StorageAccounting/TreeQuery.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

constexpr int waitMs = 60'000;

/// A duplicate sampler that holds every call until the gate opens, so a search is known to be
/// running while the test acts.
class Gate {
public:
    void open() {
        std::lock_guard hold(lock_);
        open_ = true;
        wake_.notify_all();
    }
    /// Holds the calls of the next search; only between searches.
    void close() {
        std::lock_guard hold(lock_);
        open_ = false;
    }
    [[nodiscard]] DuplicateFinder::Sampler sampler() {
        return [this](const std::string& path, int64_t size) {
            std::unique_lock hold(lock_);
            wake_.wait(hold, [this] { return open_; });
            hold.unlock();
            return DuplicateFinder::sampleHash(path, size);
        };
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool open_ = false;
};

LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

/// Two identical 64 KiB files (large enough to be sampled), one other file and a subfolder.
std::string writeTree(const TempDir& folder, const std::string& name) {
    const std::string same(65'536, 's');
    folder.writeFile(name + "/a.bin", same);
    folder.writeFile(name + "/sub/b.bin", same);
    folder.writeFile(name + "/other.txt", "other");
    return folder / name;
}

/// A model whose duplicate searches, of files of any size, wait at the gate. The gate opens
/// before the model goes, so a failed test does not leave a search waiting for ever.
struct GatedModel {
    GatedModel() {
        ModelServices services;
        services.duplicateSampler = gate.sampler();
        model = std::make_unique<AppModel>(memoryStore(), services);
        model->setDuplicateMinimumMB(0);
    }
    ~GatedModel() { gate.open(); }

    Gate gate;
    std::unique_ptr<AppModel> model;
};

/// A folder chooser that answers from its script and records what it was asked.
class ScriptedWorkspace : public Workspace {
public:
    explicit ScriptedWorkspace(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    std::optional<std::string> chooseFolder(const std::string& prompt, const std::string& message) override {
        asked.emplace_back(prompt, message);
        return answer_;
    }
    std::vector<std::pair<std::string, std::string>> asked;

private:
    std::optional<std::string> answer_;
};

void scanAndWait(AppModel& model, const std::string& root) {
    model.startScan(root);
    QTRY_VERIFY_WITH_TIMEOUT(!model.scanPhase().isRunning(), waitMs);
}

} // namespace

class ScanSearchTest : public QObject {
    Q_OBJECT

private slots:
    void scanStoresTheTree() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        AppModel model(memoryStore());
        model.setMapFocus(3);
        model.setMapSelection(2);
        scanAndWait(model, root);
        QCOMPARE(model.scanPhase(), TaskPhase::done());
        QVERIFY(model.scan());
        QCOMPARE(model.scan()->files, int64_t{3});
        QCOMPARE(model.treeVersion(), qint64{1});
        QCOMPARE(model.mapFocus(), 0);
        QVERIFY(!model.mapSelection());
        QVERIFY(!model.scanner());
        QCOMPARE(model.duplicatePhase(), TaskPhase::idle());
        // The ticker goes away at the first tick after the scan ended.
        QTRY_VERIFY_WITH_TIMEOUT(!model.ticker(), waitMs);
        scanAndWait(model, root);
        QCOMPARE(model.treeVersion(), qint64{2});
    }

    void categoryTotalsFollowTheTree() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        AppModel model(memoryStore());
        scanAndWait(model, root);
        const std::shared_ptr<ScanTree> tree = model.scan()->tree;
        QTRY_VERIFY_WITH_TIMEOUT(model.categories().has_value(), waitMs);
        QCOMPARE(*model.categories(), TreeQuery::categories(*tree, ScanTree::root));
        const CategoryTotal before = model.categories()->front();

        // Once taken, the totals follow a removal with one notification.
        QSignalSpy changed(&model, &AppModel::categoriesChanged);
        model.markRemoved({root + "/sub"});
        QTRY_COMPARE_WITH_TIMEOUT(model.treeVersion(), qint64{2}, waitMs);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(*model.categories(), TreeQuery::categories(*tree, ScanTree::root));
        QCOMPARE(model.categories()->front().files, before.files - 1);

        // A new scan starts from nothing until its own pass has landed.
        model.startScan(root);
        QTRY_VERIFY_WITH_TIMEOUT(!model.scanPhase().isRunning(), waitMs);
        QVERIFY(model.scan()->tree != tree);
        QTRY_VERIFY_WITH_TIMEOUT(model.categories().has_value(), waitMs);
        QCOMPARE(*model.categories(), TreeQuery::categories(*model.scan()->tree, ScanTree::root));
    }

    void scanFailures() {
        const TempDir home;
        LaunchOptions launch = memoryStore();
        launch.home = home.path();
        AppModel model(launch);
        scanAndWait(model, home / "missing");
        QCOMPARE(model.scanPhase(), TaskPhase::failed("~/missing does not exist."));
        scanAndWait(model, home.writeFile("plain.txt", "x"));
        QCOMPARE(model.scanPhase(), TaskPhase::failed("The folder could not be scanned."));
        QVERIFY(!model.scan());
    }

    void dismissOnlyEndsAFailure() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        AppModel model(memoryStore());
        model.startScan(root);
        model.dismissScanFailure(); // a scan that runs is not ended by a late "Dismiss"
        QCOMPARE(model.scanPhase(), TaskPhase::running());
        QTRY_COMPARE_WITH_TIMEOUT(model.scanPhase(), TaskPhase::done(), waitMs);
        model.dismissScanFailure();
        QCOMPARE(model.scanPhase(), TaskPhase::done());
        scanAndWait(model, folder / "missing");
        model.dismissScanFailure();
        QCOMPARE(model.scanPhase(), TaskPhase::done()); // the earlier scan stays
        QCOMPARE(model.scan()->tree->rootPath(), root);
    }

    void folderChooser() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        ScriptedWorkspace dismissed(std::nullopt);
        AppModel idle(memoryStore(), ModelServices{&dismissed});
        idle.chooseFolderAndScan();
        QCOMPARE(idle.scanPhase(), TaskPhase::idle());
        QCOMPARE(dismissed.asked.size(), size_t{1});
        QCOMPARE(dismissed.asked[0].first, std::string("Scan"));

        ScriptedWorkspace chosen(root);
        AppModel model(memoryStore(), ModelServices{&chosen});
        model.chooseFolderAndScan();
        QTRY_COMPARE_WITH_TIMEOUT(model.scanPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.scan()->tree->rootPath(), root);
    }

    void secondStartDuringAScanChangesNothing() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        AppModel model(memoryStore());
        model.startScan(root);
        const std::shared_ptr<FileScanner> scanner = model.scanner();
        model.startScan(folder / "elsewhere");
        QCOMPARE(model.scanner(), scanner);
        QTRY_VERIFY_WITH_TIMEOUT(!model.scanPhase().isRunning(), waitMs);
        QCOMPARE(model.scan()->tree->rootPath(), root);
    }

    void cancelledScans() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        // Each scan waits at its first folder until it has been cancelled, so it can never end
        // on its own first, however quick the walk and however busy the machine.
        std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
        ModelServices services;
        services.scanSeams.folderTaken = [&gate](const std::string&) { gate->pass(); };
        AppModel model(memoryStore(), services);
        const auto startAndCancel = [&] {
            model.startScan(root);
            model.scanner()->cancel();
            gate->allow(1);
            QTRY_VERIFY_WITH_TIMEOUT(!model.scanPhase().isRunning(), waitMs);
        };
        startAndCancel();
        QCOMPARE(model.scanPhase(), TaskPhase::idle());
        QVERIFY(!model.scan());
        gate->open();
        scanAndWait(model, root);
        const std::shared_ptr<ScanTree> first = model.scan()->tree;
        gate = std::make_shared<TestGate>(); // replaced while no scan runs
        startAndCancel();
        QCOMPARE(model.scanPhase(), TaskPhase::done());
        QCOMPARE(model.scan()->tree, first);
        QCOMPARE(model.treeVersion(), qint64{1});
    }

    /// A paused scan would never return by itself: the model's end stops it rather than wait.
    void aPausedScanEndsWithTheModel() {
        const TempDir folder;
        auto model = std::make_unique<AppModel>(memoryStore());
        model->startScan(writeTree(folder, "tree"));
        model->toggleScanPause();
        QVERIFY(model->scanPaused());
        model.reset();
    }

    void pauseTwiceLeavesTheScanRunning() {
        const TempDir folder;
        AppModel model(memoryStore());
        model.startScan(writeTree(folder, "tree"));
        model.toggleScanPause();
        QVERIFY(model.scanPaused());
        model.toggleScanPause();
        QVERIFY(!model.scanPaused());
        QTRY_COMPARE_WITH_TIMEOUT(model.scanPhase(), TaskPhase::done(), waitMs);
    }

    void duplicateSearch() {
        const TempDir folder;
        AppModel model(memoryStore());
        model.findDuplicates(); // without a scan: nothing
        QCOMPARE(model.duplicatePhase(), TaskPhase::idle());
        scanAndWait(model, writeTree(folder, "tree"));
        model.setDuplicateMinimumMB(0);
        model.findDuplicates();
        QCOMPARE(model.duplicatePhase(), TaskPhase::running());
        QVERIFY(model.ticker());
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.duplicates()->groups.size(), size_t{1});
        QCOMPARE(model.duplicates()->groups[0].files.size(), size_t{2});
        QVERIFY(!model.duplicateFinder());
    }

    // Keeping the copy in the Trash and trashing the other loses both once the Trash is emptied,
    // and files of an installed application are its own: neither is ever a duplicate to remove,
    // nor a large file.
    void theTrashAndApplicationInsidesAreNeverOffered() {
        const TempDir folder;
        const std::string home = folder.makeDir("home");
        const std::string same(70'000, 's');
        const std::string flatpak = ".local/share/flatpak/";
        folder.writeFile("home/" + flatpak + "app/org.example.Notes/x86_64/stable/active/files/lib.so", same);
        folder.writeFile("home/" + flatpak + "runtime/org.example.Platform/x86_64/stable/active/files/lib.so",
                         same);
        folder.writeFile("home/Videos/movie.bin", std::string(80'000, 'm'));
        folder.writeFile("home/.local/share/Trash/files/movie.bin", std::string(80'000, 'm'));
        const std::vector<std::string> copies{folder.writeFile("home/Documents/a.bin", same),
                                              folder.writeFile("home/Documents/b.bin", same)};
        LaunchOptions launch = memoryStore();
        launch.home = home;
        AppModel model(launch);
        scanAndWait(model, home);
        model.setDuplicateMinimumMB(0);
        model.findDuplicates();
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.duplicates()->groups.size(), size_t{1});
        std::vector<std::string> paths;
        for (const DuplicateFile& file : model.duplicates()->groups[0].files) paths.push_back(file.path);
        QCOMPARE(paths, copies);

        FileFilter filter;
        filter.places = model.leftOutPlaces();
        const ScanTree& tree = *model.scan()->tree;
        std::vector<std::string> large;
        for (const FileHit& hit : TreeQuery::largestFiles(tree, filter, 10))
            large.push_back(tree.path(hit.node));
        QCOMPARE(large, (std::vector<std::string>{home + "/Videos/movie.bin", copies[0], copies[1]}));
    }

    /// A search of the scanned tree started while the home's Desktop and Downloads lie on disks
    /// that do not answer leaves the main thread free: the places the searches leave out (the
    /// home's Trash and thumbnail caches, the program's own folders by identity) were read in the
    /// background at the start.
    void aSearchStartedWhileTheHomesFoldersDoNotAnswerLeavesTheMainThreadFree() {
        SilentUserFolders silent;
        const std::string same(70'000, 's');
        const std::vector<std::string> copies{silent.root.writeFile("work/a.bin", same),
                                              silent.root.writeFile("work/b.bin", same)};
        if (const std::optional<std::string> why = silent.start()) QSKIP(why->c_str());
        AppModel& model = *silent.model;
        // The scan reads the mounts in the background; its questions are answered before the hold.
        scanAndWait(model, silent.root / "work");
        silent.hold();
        model.setDuplicateMinimumMB(0);
        model.findDuplicates();
        const LeftOutPlaces places = model.leftOutPlaces();
        QVERIFY2(silent.revealsNoWait(), "the main thread asked the disks that do not answer");
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.duplicates()->groups.size(), size_t{1});
        QVERIFY(std::ranges::find(places.excludedFolders, silent.home + "/.local/share/Trash") !=
                places.excludedFolders.end());
        QVERIFY(std::ranges::find(places.excludedFolders, silent.home + "/.cache/thumbnails") !=
                places.excludedFolders.end());
    }

    void searchesAfterAnAutomaticScan() {
        const TempDir folder;
        LaunchOptions launch = memoryStore();
        launch.autoAnalyze = true;
        AppModel model(launch);
        scanAndWait(model, writeTree(folder, "tree"));
        QTRY_COMPARE_WITH_TIMEOUT(model.similarPhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QVERIFY(model.similar());
    }

    void watchedRootIsSampledAfterItsScan() {
        const TempDir folder;
        const std::string root = writeTree(folder, "tree");
        AppModel model(memoryStore());
        model.setWatched({root});
        scanAndWait(model, root);
        QTRY_COMPARE_WITH_TIMEOUT(model.folderSamples().count(root), size_t{1}, waitMs);
        QCOMPARE(model.folderSamples().at(root).size(), size_t{1});
    }

    // A search of the old tree that ends after a new scan must not touch the new state.
    void staleSearchIsDropped() {
        const TempDir folder;
        GatedModel gated;
        AppModel& model = *gated.model;
        scanAndWait(model, writeTree(folder, "old"));
        model.findDuplicates();
        QCOMPARE(model.duplicatePhase(), TaskPhase::running());
        scanAndWait(model, writeTree(folder, "new"));
        QCOMPARE(model.duplicatePhase(), TaskPhase::idle());
        gated.gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!model.duplicateFinder(), waitMs);
        QVERIFY(!model.duplicates());
        QCOMPARE(model.duplicatePhase(), TaskPhase::idle());
    }

    // A cancelled search leaves the state it found: no result stays idle, an earlier result
    // stays and shows as done.
    void aCancelledSearchKeepsTheEarlierResult_data() {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no earlier result") << false;
        QTest::newRow("an earlier result") << true;
    }
    void aCancelledSearchKeepsTheEarlierResult() {
        QFETCH(bool, earlier);
        const TempDir folder;
        GatedModel gated;
        AppModel& model = *gated.model;
        scanAndWait(model, writeTree(folder, "tree"));
        if (earlier) {
            gated.gate.open();
            model.findDuplicates();
            QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
            gated.gate.close();
        }
        model.findDuplicates();
        QCOMPARE(model.duplicatePhase(), TaskPhase::running());
        model.duplicateFinder()->cancel();
        gated.gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!model.duplicateFinder(), waitMs);
        QCOMPARE(model.duplicatePhase(), earlier ? TaskPhase::done() : TaskPhase::idle());
        QCOMPARE(model.duplicates().has_value(), earlier);
        if (earlier) QCOMPARE(model.duplicates()->groups.size(), size_t{1});
    }

    // Marking removed paths while a search reads the tree waits for the search; run under TSan.
    void markingWaitsForTheSearch() {
        const TempDir folder;
        GatedModel gated;
        AppModel& model = *gated.model;
        const std::string root = writeTree(folder, "tree");
        scanAndWait(model, root);
        const std::shared_ptr<ScanTree> tree = model.scan()->tree;
        const int32_t node = *tree->index(root + "/a.bin");
        model.findDuplicates();
        model.markRemoved({root + "/a.bin"});
        QCOMPARE(model.treeVersion(), qint64{1});
        QVERIFY(!(*tree)[node].flags.contains(NodeFlags::removed));
        gated.gate.open();
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.treeVersion(), qint64{2}, waitMs);
        QVERIFY((*tree)[node].flags.contains(NodeFlags::removed));
        // The pair lost a member, so the group is gone.
        QVERIFY(model.duplicates()->groups.empty());
        model.markRemoved({root + "/other.txt"}); // no reader now: at once
        QCOMPARE(model.treeVersion(), qint64{3});
        QVERIFY((*tree)[*tree->index(root + "/other.txt")].flags.contains(NodeFlags::removed));
    }
};

std::unique_ptr<QObject> makeScanSearchTest() { return std::make_unique<ScanSearchTest>(); }

} // namespace pelx::test

#include "ScanSearchTest.moc"
