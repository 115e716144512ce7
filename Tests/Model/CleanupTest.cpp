#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "Model/AppModel.h"
#include "Model/DeadMounts.h"
#include "Model/ModelTestSuite.h"
#include "Model/SilentUserFolders.h"
#include "Model/TestGate.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "Support/FakeLinuxApps.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

constexpr int waitMs = 60'000;

/// The real Trash, behind the gate.
class GatedTrasher : public Trasher {
public:
    GatedTrasher(std::shared_ptr<Trasher> real, std::shared_ptr<TestGate> gate)
        : real_(std::move(real)), gate_(std::move(gate)) {}
    Trash::Move trash(const std::string& path, const FileIdentity& expected,
                      const Trash::BeforeMove& beforeMove) override {
        gate_->pass();
        return real_->trash(path, expected, beforeMove);
    }
    std::optional<TrashError> remove(const std::string& path, const FileIdentity& expected) override {
        gate_->pass();
        return real_->remove(path, expected);
    }
    bool holdsInTrash(const std::string& path) const override { return real_->holdsInTrash(path); }

private:
    std::shared_ptr<Trasher> real_;
    std::shared_ptr<TestGate> gate_;
};

/// A model on an in-memory history whose cleanups go to the sandbox Trash through a gate. The
/// gate opens before the model goes, so a failed test leaves no run waiting.
struct GatedModel {
    explicit GatedModel(std::string store = "memory", VolumeSources volumes = {}) {
        LaunchOptions launch;
        launch.storePath = std::move(store);
        ModelServices services;
        services.volumeSources = std::move(volumes);
        services.trasher = [gate = gate](const std::string& home,
                                         const std::optional<VolumeSources>& volumes) {
            return std::make_shared<GatedTrasher>(ModelServices().trasher(home, volumes), gate);
        };
        model = std::make_unique<AppModel>(launch, services);
    }
    ~GatedModel() { gate->open(); }

    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    std::unique_ptr<AppModel> model;
};

/// The original paths `trash-list` (trash-cli) finds in the sandbox Trash, which the test main
/// made this process's HOME and XDG_DATA_HOME.
std::set<std::string> trashListed() {
    QProcess list;
    list.start("trash-list", {});
    if (!list.waitForFinished(waitMs)) return {};
    std::set<std::string> paths;
    // Each line: date, time, original path.
    for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
        if (const qsizetype path = line.indexOf(" /"); path >= 0)
            paths.insert(line.mid(path + 1).toStdString());
    return paths;
}

std::string contents(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

const DeletionRecord& recordOf(const DeletionReport& report, const std::string& path) {
    return *std::ranges::find(report.records, path, &DeletionRecord::path);
}

/// A candidate for the file at `path`, measured as it is now.
CleanupItem measuredItem(const std::string& path) {
    CleanupItem item;
    item.path = path;
    item.measurement = Measure::item(path).value_or(Measurement());
    return item;
}

void waitForTrash(AppModel& model) {
    QTRY_COMPARE_WITH_TIMEOUT(model.trashPhase(), TaskPhase::done(), waitMs);
}

} // namespace

class CleanupTest : public QObject {
    Q_OBJECT

private slots:
    /// Select from the scan, the duplicates and the similar images; review; leave one item out;
    /// confirm; watch the run; find the report stored, the state pruned and the items in the
    /// Trash; put one back; then empty the Trash for good.
    void mainRoad() {
        const TempDir folder;
        const std::string big = folder.writeFile("work/big.bin", std::string(100'000, 'b'));
        const std::string kept = folder.writeFile("work/dup/a.bin", std::string(65'536, 's'));
        const std::string copy = folder.writeFile("work/dup/sub/b.bin", std::string(65'536, 's'));
        const std::string image = folder.writeFile("work/img/1.jpg", "one");
        const std::string otherImage = folder.writeFile("work/img/2.jpg", "two");
        GatedModel gated;
        AppModel& model = *gated.model;

        model.startScan(folder / "work");
        QTRY_COMPARE_WITH_TIMEOUT(model.scanPhase(), TaskPhase::done(), waitMs);
        model.setDuplicateMinimumMB(0);
        model.findDuplicates();
        QTRY_COMPARE_WITH_TIMEOUT(model.duplicatePhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.duplicates()->groups.size(), size_t{1});
        const DuplicateGroup group = model.duplicates()->groups[0];
        const DuplicateFile keep = *std::ranges::find(group.files, kept, &DuplicateFile::path);
        model.keepOnly(keep, group);
        QVERIFY(model.isSelected(copy));
        QVERIFY(!model.isSelected(kept)); // the last copy never enters

        const ScanTree& tree = *model.scan()->tree;
        const int32_t bigNode = *tree.index(big);
        model.toggle(*model.item(bigNode));

        SimilarGroup images;
        for (const std::string& path : {image, otherImage}) {
            SimilarImage member;
            member.path = path;
            images.images.push_back(member);
        }
        images.confidence = 0.9;
        model.toggleSimilar(images.images[0], images);
        model.toggleSimilar(images.images[1], images);
        QCOMPARE(model.errorMessage(),
                 OptionalText("At least one image of each group stays. Deselect another image first."));
        QVERIFY(!model.isSelected(otherImage));
        model.setErrorMessage(std::nullopt);

        model.reviewBasket();
        const PreviewRequest shown = *model.preview();
        QCOMPARE(shown.plan.items().size(), size_t{3});
        std::vector<CleanupItem> ticked;
        std::ranges::copy_if(shown.plan.items(), std::back_inserter(ticked),
                             [&](const CleanupItem& item) { return item.path != image; });
        const qint64 version = model.treeVersion();
        model.confirm(shown, CleanupPlan(ticked), false);
        QVERIFY(!model.preview());
        QVERIFY(model.cleaning());
        QVERIFY(model.engine());
        QCOMPARE(model.cleanupTotal(), 2);
        QCOMPARE(model.cleanupDone(), 0);
        gated.gate->allow(1);
        QTRY_COMPARE_WITH_TIMEOUT(model.cleanupDone(), 1, waitMs);
        QVERIFY(model.cleaning());
        gated.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        QVERIFY(!model.cleaning());
        QVERIFY(!model.engine());

        const DeletionReport report = *model.lastReport();
        QCOMPARE(model.operations().front(), report);
        QCOMPARE(model.store()->operations(10).front().id, report.id);
        QCOMPARE(recordOf(report, big).status, DeletionStatus::movedToTrash);
        QCOMPARE(recordOf(report, copy).status, DeletionStatus::movedToTrash);
        QCOMPARE(report.records.size(), size_t{2});
        // The item left out stays selected; what went left the selection, the tree and the groups.
        QCOMPARE(model.basket().size(), size_t{1});
        QVERIFY(model.isSelected(image));
        QVERIFY(tree[bigNode].flags.contains(NodeFlags::removed));
        QCOMPARE(model.treeVersion(), version + 1);
        QVERIFY(model.duplicates()->groups.empty());
        QVERIFY(!std::filesystem::exists(big));
        QCOMPARE(trashListed(), (std::set<std::string>{big, copy}));
        waitForTrash(model);
        QCOMPARE(model.trash().front().items.size(), size_t{2});

        model.restore(recordOf(report, copy), report);
        QVERIFY(model.restoring());
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QVERIFY(!model.errorMessage());
        QCOMPARE(contents(copy), std::string(65'536, 's'));
        QVERIFY(recordOf(model.operations().front(), copy).restored);
        QVERIFY(recordOf(*model.lastReport(), copy).restored);
        QVERIFY(recordOf(model.store()->operations(10).front(), copy).restored);
        QCOMPARE(trashListed(), (std::set<std::string>{big}));
        QVERIFY(tree[*tree.index(copy)].flags.contains(NodeFlags::removed)); // the tree keeps it removed
        model.restore(recordOf(report, copy), report);
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QCOMPARE(model.errorMessage(),
                 OptionalText("This item is no longer in the Trash, so it cannot be put back."));

        // Something new at the old place is never overwritten.
        folder.writeFile("work/big.bin", "new");
        model.restore(recordOf(report, big), report);
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QCOMPARE(model.errorMessage(),
                 OptionalText("Another item now exists at the original location. Nothing was overwritten."));
        QCOMPARE(contents(big), std::string("new"));
        QCOMPARE(trashListed(), (std::set<std::string>{big}));

        waitForTrash(model);
        QCOMPARE(model.trash().front().items.size(), size_t{1});
        model.reviewEmptyTrash(model.trash().front().items);
        QCOMPARE(model.preview()->mode, DeletionMode::permanent);
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(!model.cleaning(), waitMs);
        QCOMPARE(model.lastReport()->mode, DeletionMode::permanent);
        QCOMPARE(model.lastReport()->records.front().status, DeletionStatus::permanentlyDeleted);
        QCOMPARE(model.operations().size(), size_t{2});
        QVERIFY(trashListed().empty());
        waitForTrash(model);
        QVERIFY(model.trash().front().items.empty());
    }

    /// The data of a Flatpak no longer installed is found as a leftover, selected, reviewed, moved
    /// to the Trash and put back, on a home whose applications are a fake installation.
    void aRemovedFlatpaksDataGoesToTheTrashAndComesBack() {
        const TempDir dir;
        const FakeLinuxApps machine(dir);
        machine.flatpak(machine.userFlatpak(), "org.example.Notes", "", "");
        const std::string installed =
            machine.write(machine.home() + "/.var/app/org.example.Notes/data", "kept");
        const std::string data =
            machine.write(machine.home() + "/.var/app/org.removed.Player/media.db", std::string(40'000, 'm'));
        const std::string folder = machine.home() + "/.var/app/org.removed.Player";
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = machine.home();
        AppModel model(launch);

        model.loadLeftovers();
        QTRY_COMPARE_WITH_TIMEOUT(model.leftoversPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.leftovers().size(), size_t{1});
        QCOMPARE(model.leftovers().front().path, folder);
        model.select({model.leftovers().front().cleanupItem()});
        model.reviewBasket();
        QCOMPARE(model.preview()->plan.items().size(), size_t{1});
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        QCOMPARE(recordOf(report, folder).status, DeletionStatus::movedToTrash);
        QVERIFY(!std::filesystem::exists(folder));
        QVERIFY(model.leftovers().empty());
        QCOMPARE(contents(installed), std::string("kept"));

        model.restore(recordOf(report, folder), report);
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QVERIFY(!model.errorMessage());
        QCOMPARE(contents(data), std::string(40'000, 'm'));
    }

    /// A script Beta's entry gives to an interpreter (`python3 ~/bin/beta-launcher.py`) is read
    /// as its code: it starts Beta from Alpha's folder, so Alpha's "Select Application Only"
    /// selects nothing of that folder, and a cleanup leaves Beta's program and data.
    void aScriptGivenToAnInterpreterKeepsAnotherProgramOutOfTheCleanup() {
        const TempDir dir;
        const FakeLinuxApps machine(dir);
        std::filesystem::create_directories(machine.home());
        const std::string home = std::filesystem::canonical(machine.home()).string();
        const std::string folder = home + "/opt/alpha";
        const std::string elf("\x7f"
                              "ELF\x02\x01\x01\x00",
                              8);
        const std::string alpha = machine.write(folder + "/alpha", elf + std::string(20'000, 'a'));
        const std::string beta = machine.write(folder + "/beta", elf + std::string(20'000, 'b'));
        for (const std::string& program : {alpha, beta}) ::chmod(program.c_str(), 0755);
        const std::string data = machine.write(folder + "/beta-data/work.db", "work");
        machine.write(home + "/bin/beta-launcher.py",
                      "import os\nos.execv(os.path.expanduser('~/opt/alpha/beta'), ['beta'])\n");
        const std::string alphaEntry = machine.userEntry(
            "alpha", "[Desktop Entry]\nType=Application\nName=Alpha\nExec=" + alpha + " %U\n");
        machine.userEntry(
            "beta", "[Desktop Entry]\nType=Application\nName=Beta\nExec=python3 ~/bin/beta-launcher.py\n");
        const std::string download = machine.write(home + "/Downloads/old.iso", std::string(30'000, 'i'));
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home;
        AppModel model(launch);

        model.loadApps(true);
        const auto measuredAlpha = [&]() -> const InstalledApp* {
            for (const InstalledApp& app : model.apps())
                if (app.path == alphaEntry && app.measurement) return &app;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(measuredAlpha(), waitMs);
        QCOMPARE(measuredAlpha()->programFolder, folder);
        model.selectUninstall(*measuredAlpha(), {});
        for (const auto& [path, item] : model.basket())
            QVERIFY2(path != folder && !path.starts_with(folder + "/"), path.c_str());
        model.select({measuredItem(download)});
        model.reviewBasket();
        QVERIFY(model.preview());
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        QCOMPARE(recordOf(*model.lastReport(), download).status, DeletionStatus::movedToTrash);
        QCOMPARE(contents(data), std::string("work"));
        QVERIFY(std::filesystem::exists(beta));
        QVERIFY(std::filesystem::exists(alpha));
    }

    /// An AppImage the menu starts through a linked folder (~/Apps → Documents/Software) is one
    /// item of its real file: the preview counts it once, and the record and Put Back name the
    /// file where it is.
    void anAppImageStartedThroughALinkedFolderIsOneItemAtItsRealPlace() {
        const TempDir dir;
        const FakeLinuxApps machine(dir);
        std::filesystem::create_directories(machine.home());
        const std::string home = std::filesystem::canonical(machine.home()).string();
        // An AppImage of 20,000 bytes: the type 2 magic, then filling.
        const std::string magic("\x7f"
                                "ELF\x02\x01\x01\x00"
                                "AI\x02",
                                11);
        const std::string image = machine.write(home + "/Documents/Software/Notes.AppImage",
                                                magic + std::string(20'000 - magic.size(), 'i'));
        std::filesystem::create_directory_symlink("Documents/Software", home + "/Apps");
        machine.userEntry("notes",
                          "[Desktop Entry]\nType=Application\nName=Notes\nExec=~/Apps/Notes.AppImage %U\n");
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home;
        AppModel model(launch);

        model.loadApps(true);
        const auto measuredImage = [&]() -> const InstalledApp* {
            for (const InstalledApp& app : model.apps())
                if (app.source == AppSource::appImage && app.measurement) return &app;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(measuredImage(), waitMs);
        model.selectUninstall(*measuredImage(), {});
        QTRY_VERIFY_WITH_TIMEOUT(model.isSelected(image), waitMs);
        model.reviewBasket();
        QVERIFY(model.preview());
        const CleanupPlan& plan = model.preview()->plan;
        int64_t program = 0; // the menu entry may go with it
        for (const CleanupItem& item : plan.items())
            if (!item.path.ends_with(".desktop")) program += item.measurement.logical;
        QCOMPARE(program, int64_t{20'000});
        QCOMPARE(std::ranges::count(plan.items(), image, &CleanupItem::path), 1);
        model.confirm(*model.preview(), plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        for (const DeletionRecord& record : report.records)
            QVERIFY2(record.status == DeletionStatus::movedToTrash, record.path.c_str());
        QCOMPARE(recordOf(report, image).status, DeletionStatus::movedToTrash);
        QVERIFY(!std::filesystem::exists(image));

        model.restore(recordOf(report, image), report);
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QVERIFY(!model.errorMessage());
        QCOMPARE(std::filesystem::file_size(image), uintmax_t{20'000});
    }

    /// In a home reached through a link, a file the storage map selects inside a folder the
    /// Downloads section selects is one item: the preview counts its bytes once, and the run moves
    /// the folder with the file in it, with no record of the file saying it was already gone.
    void aMapFileInsideADownloadsFolderUnderALinkedHomeIsOneItem() {
        // The home lies in a linked folder, as /home → /usr/home.
        const TempDir dir;
        dir.writeFile("usr/home/me/Downloads/proj/a.bin", std::string(20'000, 'a'));
        std::filesystem::create_directory_symlink(dir / "usr/home", dir / "home");
        const std::string home = dir / "home/me";
        const std::string folder = home + "/Downloads/proj";
        const std::string file = folder + "/a.bin";
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home;
        AppModel model(launch);

        model.startScan(home);
        QTRY_VERIFY_WITH_TIMEOUT(model.scan(), waitMs);
        const std::optional<int32_t> node = model.scan()->tree->index(file);
        QVERIFY(node);
        model.select({*model.item(*node)});
        model.loadDownloads(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.downloadsPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.downloads().size(), size_t{1});
        QCOMPARE(model.downloads().front().path, folder);
        model.select({model.downloads().front().cleanupItem(std::chrono::system_clock::now())});
        model.reviewBasket();
        const CleanupPlan plan = model.preview()->plan;
        QCOMPARE(plan.items().size(), size_t{1});
        QCOMPARE(plan.items().front().path, folder);
        QCOMPARE(plan.logicalSize(), int64_t{20'000});

        model.confirm(*model.preview(), plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        QCOMPARE(report.records.size(), size_t{1});
        QCOMPARE(recordOf(report, folder).status, DeletionStatus::movedToTrash);
        QVERIFY(!std::filesystem::exists(dir / "usr/home/me/Downloads/proj"));
    }

    /// An installed application is removed by its package tool: its installation folders and
    /// the files in them are refused, also when selected by hand, and stay where they are.
    void theInsidesOfAnInstalledApplicationAreRefused() {
        const TempDir dir;
        const FakeLinuxApps machine(dir);
        const std::string app = machine.flatpak(machine.userFlatpak(), "org.example.Notes", "", "");
        const std::string library =
            machine.write(machine.userFlatpak() + "/runtime/org.example.Platform/x86_64/lib.so", "lib");
        const std::string own = machine.write(machine.home() + "/Documents/own.txt", "mine");
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = machine.home();
        AppModel model(launch);

        model.select({measuredItem(app), measuredItem(library), measuredItem(own)});
        model.reviewBasket();
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        const std::string refused =
            L("Protected: %@", L("Part of an installed application. Use its removal command instead."));
        for (const std::string& path : {app, library}) {
            QCOMPARE(recordOf(report, path).status, DeletionStatus::skipped);
            QCOMPARE(recordOf(report, path).detail, refused);
            QVERIFY(std::filesystem::exists(path));
        }
        QCOMPARE(recordOf(report, own).status, DeletionStatus::movedToTrash);
    }

    /// The history in use, with its log beside it, is refused when selected by hand, and stays
    /// whole; a file beside it goes.
    void theHistoryFileIsRefused() {
        const TempDir folder;
        const std::string history = folder / "kept/history.sqlite";
        const std::string beside = folder.writeFile("kept/notes.txt", "mine");
        AppModel model(LaunchOptions{.storePath = history});
        QVERIFY(std::filesystem::exists(history + "-wal"));

        model.select({measuredItem(history), measuredItem(history + "-wal"), measuredItem(beside)});
        model.reviewBasket();
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        const std::string refused =
            L("Protected: %@", L("Holds Pelx Clean's own history or settings; Pelx Clean never removes it."));
        for (const std::string& path : {history, history + "-wal"}) {
            QCOMPARE(recordOf(report, path).status, DeletionStatus::skipped);
            QCOMPARE(recordOf(report, path).detail, refused);
            QVERIFY(std::filesystem::exists(path));
        }
        QCOMPARE(recordOf(report, beside).status, DeletionStatus::movedToTrash);
        QTRY_COMPARE_WITH_TIMEOUT(model.store()->summaries(10).size(), size_t{1}, waitMs);
    }

    /// Putting back one item works on the report as it is now, so an item put back earlier
    /// from the same report keeps its mark, also when the sheet still shows the older copy.
    void restoreKeepsEarlierPutBacks() {
        const TempDir folder;
        const std::string first = folder.writeFile("first.txt", "1");
        const std::string second = folder.writeFile("second.txt", "2");
        GatedModel gated;
        AppModel& model = *gated.model;
        gated.gate->open();
        model.select({measuredItem(first), measuredItem(second)});
        model.reviewBasket();
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport shown = *model.lastReport();
        QCOMPARE(shown.restorable().size(), size_t{2});

        model.restore(recordOf(shown, first), shown);
        model.restore(recordOf(shown, second), shown);
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QVERIFY(!model.errorMessage());
        for (const DeletionReport& report :
             {model.operations().front(), *model.lastReport(), model.store()->operations(1).front()}) {
            QVERIFY(recordOf(report, first).restored);
            QVERIFY(recordOf(report, second).restored);
        }
    }

    /// The overlay's stop ends the run after the item in hand; the rest is reported skipped and
    /// the report is absorbed and shown like any other.
    void stopSkipsTheRest() {
        const TempDir folder;
        GatedModel gated;
        AppModel& model = *gated.model;
        model.select({measuredItem(folder.writeFile("a", "a")), measuredItem(folder.writeFile("b", "b")),
                      measuredItem(folder.writeFile("c", "c"))});
        model.reviewBasket();
        model.stopCleanup(); // nothing runs yet: nothing happens
        model.confirm(*model.preview(), model.preview()->plan, false);
        gated.gate->allow(1);
        QTRY_COMPARE_WITH_TIMEOUT(model.cleanupDone(), 1, waitMs);
        model.stopCleanup();
        gated.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport& report = *model.lastReport();
        QVERIFY(report.cancelled);
        QCOMPARE(report.count(DeletionStatus::movedToTrash), int64_t{2});
        QCOMPARE(report.count(DeletionStatus::skipped), int64_t{1});
        QCOMPARE(model.basket().size(), size_t{1});
    }

    /// However the model ends during a cleanup, the engine stops after the item in hand and the
    /// report reaches the history, where Put Back finds what did go to the Trash.
    void theModelsEndStopsTheCleanupAndKeepsItsReport() {
        const TempDir folder;
        const std::string store = folder / "history.sqlite";
        const std::vector<std::string> paths{folder.writeFile("a", "aaa"), folder.writeFile("b", "bb"),
                                             folder.writeFile("c", "c")};
        auto gated = std::make_unique<GatedModel>(store);
        AppModel& model = *gated->model;
        for (const std::string& path : paths) model.toggle(measuredItem(path));
        model.reviewBasket();
        model.confirm(*model.preview(), model.preview()->plan, false);
        gated->gate->allow(1);
        QTRY_COMPARE_WITH_TIMEOUT(gated->gate->arrivals(), 2, waitMs); // the second item is in hand
        model.stopAll();
        gated.reset(); // opens the gate, then ends the model before its result comes back

        const std::vector<DeletionReport> kept = HistoryStore(store).operations(10);
        QCOMPARE(kept.size(), size_t{1});
        const DeletionReport& report = kept.front();
        QVERIFY(report.cancelled);
        QCOMPARE(report.count(DeletionStatus::movedToTrash), int64_t{2});
        QCOMPARE(recordOf(report, paths[2]).status, DeletionStatus::skipped);
        QVERIFY(std::filesystem::exists(paths[2]));
        for (const std::string& path : {paths[0], paths[1]}) {
            QCOMPARE(DeletionEngine::restore(recordOf(report, path)).kind,
                     DeletionEngine::RestoreOutcome::Kind::restored);
            QVERIFY(std::filesystem::exists(path));
        }
    }

    /// A disk mounted after the model started is found in the mount table when its item moves:
    /// the item goes to that disk's own Trash, with no advice to delete it for good; in a private
    /// mount namespace, skipped where the machine allows none.
    void aDiskMountedAfterTheStartTakesItsItemsIntoItsOwnTrash() {
        const TempDir folder;
        const std::string disk = folder.makeDir("disk");
        const std::string table = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
        folder.writeFile("proc/self/mountinfo", table);
        VolumeSources volumes;
        volumes.procRoot = folder / "proc";
        PrivateMounts mounts;
        GatedModel gated("memory", volumes);
        AppModel& model = *gated.model;
        gated.gate->open();
        if (const std::optional<std::string> why = mounts.mount("tmpfs", disk, "tmpfs", 0))
            QSKIP(why->c_str());
        folder.writeFile("proc/self/mountinfo",
                         table + "100 22 8:17 / " + disk + " rw - ext4 /dev/sdb1 rw\n");
        const std::string item = folder.writeFile("disk/Downloads/setup.bin", "setup");
        QVERIFY(!std::ranges::any_of(model.volumes(), [&](const VolumeInfo& v) { return v.path == disk; }));

        model.toggle(measuredItem(item));
        model.reviewBasket();
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionRecord& record = recordOf(*model.lastReport(), item);
        QVERIFY2(record.status == DeletionStatus::movedToTrash, record.detail.c_str());
        QCOMPARE(record.trashPath.value_or(""),
                 disk + "/.Trash-" + std::to_string(::getuid()) + "/files/setup.bin");
        QCOMPARE(contents(*record.trashPath), std::string("setup"));
    }

    /// A put-back whose item or Trash slot lies on a mount that does not answer tries nothing
    /// and says why, instead of holding the window until the server comes back.
    void putBackLeavesADeadMountAlone() {
        const TempDir folder;
        const std::string mount = folder.makeDir("server");
        const std::string item = folder.writeFile("server/notes.txt", "notes");
        const DeadMounts dead({mount}, std::chrono::milliseconds(100));
        GatedModel gated("memory", dead.sources);
        AppModel& model = *gated.model;
        gated.gate->open();
        model.toggle(measuredItem(item));
        model.reviewBasket();
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        QCOMPARE(recordOf(report, item).status, DeletionStatus::movedToTrash);

        model.restore(recordOf(report, item), report);
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        QCOMPARE(model.errorMessage(),
                 OptionalText(L("The volume that holds this item does not answer, so it cannot be put "
                                "back now. Try again once it is connected.")));
        QVERIFY(!std::filesystem::exists(item));
        QVERIFY(!recordOf(model.operations().front(), item).restored);
    }

    /// A cleanup or a saved action started while the home's Desktop and Downloads lie on disks
    /// that do not answer leaves the main thread free: the run's safety policy and Trash, which
    /// read the home's folders, are made on its own thread. Once the disks answer (here: gone,
    /// leaving the folders they covered) the cleanup is as strict as ever: the Downloads folder
    /// itself is refused, a file goes.
    void aRunStartedWhileTheHomesFoldersDoNotAnswerLeavesTheMainThreadFree_data() {
        QTest::addColumn<bool>("action");
        QTest::newRow("cleanup") << false;
        QTest::newRow("saved action") << true;
    }
    void aRunStartedWhileTheHomesFoldersDoNotAnswerLeavesTheMainThreadFree() {
        QFETCH(bool, action);
        SilentUserFolders silent;
        const std::string junk = silent.root.writeFile("home/junk.bin", "junk");
        // Measured before the disks hide them.
        const std::vector<CleanupItem> items{measuredItem(junk), measuredItem(silent.down)};
        if (const std::optional<std::string> why = silent.start()) QSKIP(why->c_str());
        AppModel& model = *silent.model;
        silent.hold();
        if (action) {
            model.run(Workflow{"test.report", "Report", {WorkflowStep::report()}, false});
        } else {
            model.select(items);
            model.reviewBasket();
            model.confirm(*model.preview(), model.preview()->plan, false);
        }
        QVERIFY2(silent.revealsNoWait(), "the main thread asked the disks that do not answer");
        QVERIFY(action ? model.runningWorkflow().has_value() : model.cleaning());
        silent.release();
        if (action) {
            QTRY_VERIFY_WITH_TIMEOUT(!model.runningWorkflow(), waitMs);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
        const DeletionReport report = *model.lastReport();
        QCOMPARE(recordOf(report, junk).status, DeletionStatus::movedToTrash);
        QCOMPARE(recordOf(report, silent.down).status, DeletionStatus::skipped);
        QCOMPARE(recordOf(report, silent.down).detail,
                 L("Protected: %@", L("A standard folder itself is never removed; choose items inside it.")));
        QVERIFY(std::filesystem::is_directory(silent.down));
    }
};

std::unique_ptr<QObject> makeCleanupTest() { return std::make_unique<CleanupTest>(); }

} // namespace pelx::test

#include "CleanupTest.moc"
