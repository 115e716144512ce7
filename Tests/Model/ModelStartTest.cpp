#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <mutex>
#include <thread>

#include "CleanupPlanner/Permissions.h"
#include "Model/AppModel.h"
#include "Model/HistoryReads.h"
#include "Model/ModelTestSuite.h"
#include "Model/TestGate.h"
#include "Persistence/RawDatabase.h"
#include "Platform/Process/ProcessFolders.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

constexpr int waitMs = 30'000;

LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

/// The paths a volume capacity query was asked for, from any thread.
struct AskedPaths {
    std::mutex lock;
    std::vector<std::string> paths;

    long count(const std::string& path) {
        const std::lock_guard hold(lock);
        return std::ranges::count(paths, path);
    }
    bool contains(const std::string& path) { return count(path) > 0; }
    /// `query`, noting each path it is asked for.
    FileSystemSpace::Query noting(FileSystemSpace::Query query) {
        return [this, query = std::move(query)](const std::string& path) {
            {
                const std::lock_guard hold(lock);
                paths.push_back(path);
            }
            return query(path);
        };
    }
};

bool lists(const AppModel& model, const std::string& path) {
    return std::ranges::any_of(model.volumes(), [&](const VolumeInfo& v) { return v.path == path; });
}

} // namespace

class ModelStartTest : public QObject {
    Q_OBJECT

    const TempDir links_;

private slots:
    /// A text with plural forms looked up without its count stops the model tests.
    void theTestProgramStopsOnAPluralTextWithoutItsCount() { QVERIFY(Localizer::stopsOnUncountedPlurals()); }

    // The start decodes no stored report: the runs are listed from their summaries, read in the
    // background, and a run's records are read only when asked for. A history an older version
    // wrote (reports only in `operations`) gets their summaries there, and keeps every record.
    void theStartListsStoredRunsFromTheirSummaries() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        DeletionReport stored;
        stored.id = DeletionReport::newId();
        stored.started = Date(std::chrono::seconds(1'700'000'000));
        stored.records = {DeletionRecord{.path = "/a", .status = DeletionStatus::movedToTrash},
                          DeletionRecord{.path = "/b", .status = DeletionStatus::skipped}};
        {
            HistoryStore store(path);
            QVERIFY(store.save(stored));
            RawDatabase(path).exec("DROP TABLE report_summaries");
        }
        AppModel model(LaunchOptions{.storePath = path});
        QVERIFY(model.runs().empty());
        QVERIFY(model.readingRuns());
        QTRY_COMPARE_WITH_TIMEOUT(model.runs(), RunList{ReportSummary::of(stored)}, waitMs);
        QVERIFY(!model.readingRuns());
        QCOMPARE(model.store()->summaries(10), RunList{ReportSummary::of(stored)});
        QVERIFY(model.operations().empty());

        model.readReport(stored.id);
        QVERIFY(model.readingReport(stored.id));
        QTRY_COMPARE_WITH_TIMEOUT(model.operations(), ReportList{stored}, waitMs);
        QVERIFY(!model.readingReport(stored.id));
        QCOMPARE(model.runs(), RunList{ReportSummary::of(stored)});
    }

    // Nothing the main thread asks of the history takes the store's lock, so work elsewhere that
    // holds it (an older history's summaries, a long run read or written) never holds the window:
    // the stored lists, the samples, every write and the erase run on the saver's thread or in the
    // background. The one statement there is the start's read of the newest stamp, made before
    // any of that work has begun.
    void theMainThreadRunsNoStatementButTheStartsStampRead() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        const std::string kept = folder.makeDir("kept");
        {
            HistoryStore store(path);
            QVERIFY(store.watch(kept));
        }
        const std::thread::id mainThread = std::this_thread::get_id();
        auto onMainThread = std::make_shared<std::vector<std::string>>();
        const auto noteMainThread = [mainThread, onMainThread](std::string_view sql) {
            if (std::this_thread::get_id() == mainThread) onMainThread->emplace_back(sql);
        };
        ModelServices services;
        services.storeOpened = [&](HistoryStore& store) { store.observeStatements(noteMainThread); };
        AppModel model(LaunchOptions{.storePath = path}, services);
        waitForHistory(model);
        QCOMPARE(model.watched(), TextList{kept});
        QVERIFY(model.folderSamples().contains(kept));
        QVERIFY(model.monitoringStart());

        model.refreshEnvironment();
        const std::string measured = folder.makeDir("measured");
        model.watch(measured);
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSamples().contains(measured) &&
                                     model.folderSamples().at(measured).size() == 1,
                                 waitMs);
        model.save(Workflow{"mine", "Mine", {WorkflowStep::report()}, false});
        model.deleteWorkflow("mine");
        DeletionReport report;
        report.id = DeletionReport::newId();
        report.records.push_back(DeletionRecord{.path = folder / "gone"});
        model.absorb(ArrivingReport(report));
        model.eraseHistory();
        waitForHistory(model);
        QVERIFY(model.operations().empty());
        model.store()->observeStatements({});
        QVERIFY(model.store()->summaries(10).empty());

        std::vector<std::string> stampRead;
        HistoryStore scratch(std::nullopt);
        scratch.observeStatements([&](std::string_view sql) { stampRead.emplace_back(sql); });
        (void)scratch.newestStamp();
        QCOMPARE(*onMainThread, stampRead);
    }

    void memoryStoreStartsEmptyAndSamplesOnce() {
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.section = "largeFiles";
        const AppModel model(launch);
        waitForHistory(model);
        QVERIFY(model.store());
        QCOMPARE(model.section(), AppSection::largeFiles);
        QVERIFY(model.operations().empty());
        QCOMPARE(model.workflows(), Workflow::builtIns());
        QVERIFY(model.watched().empty());
        QCOMPARE(model.home(), platform::homeDirectory());
        const bool anyLocal =
            std::ranges::any_of(model.volumes(), [](const VolumeInfo& v) { return !v.isNetwork; });
        QCOMPARE(model.monitoringStart().has_value(), anyLocal);
        if (const std::optional<VolumeInfo> startup = model.startupVolume())
            QCOMPARE(model.samples().size(), size_t{1});
    }

    /// The first window never waits for a disk: the model's start asks no network or FUSE mount
    /// its capacity, and the reading that follows off the main thread lists one that answers.
    void theStartAsksNoMountThatMayHangAndTheReadingAfterListsIt() {
        const TempDir folder;
        const std::string nas = folder.makeDir("nas");
        folder.writeFile("proc/self/mountinfo", "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                                "100 22 0:100 / " +
                                                    nas + " rw - fuse.sshfs host:/ rw\n");
        AskedPaths asked;
        ModelServices services;
        services.volumeSources.procRoot = folder / "proc";
        services.volumeSources.space = asked.noting([](const std::string&) {
            return std::optional(FileSystemSpace{1000, 500, false});
        });
        AppModel model(memoryStore(), services);
        QVERIFY2(!asked.contains(nas), "the start asked a FUSE mount");
        QVERIFY(asked.contains("/"));
        QVERIFY(!lists(model, nas));
        QVERIFY(lists(model, "/"));
        QTRY_VERIFY_WITH_TIMEOUT(lists(model, nas), waitMs);
        // Read again on the main thread, as after a scan: the mount keeps its figures unasked.
        const long asks = asked.count(nas);
        model.refreshEnvironment();
        QCOMPARE(asked.count(nas), asks);
        QVERIFY(lists(model, nas));
    }

    /// The same on a real FUSE mount whose server never answers, in the machine's own mount table:
    /// a FUSE file system, and a FUSE block device as an NTFS or exFAT disk shows.
    void theStartNeverAsksASilentFuseMount_data() {
        QTest::addColumn<bool>("blockDevice");
        QTest::newRow("fuse") << false;
        QTest::newRow("fuseblk") << true;
    }
    void theStartNeverAsksASilentFuseMount() {
        QFETCH(bool, blockDevice);
        const TempDir folder;
        const std::string silent = folder.makeDir("silent");
        AskedPaths asked;
        PrivateMounts mounts;
        if (const std::optional<std::string> why =
                blockDevice ? mounts.mountSilentDisk(silent) : mounts.mountSilent(silent))
            QSKIP(why->c_str());
        ModelServices services;
        services.volumeSources.space = asked.noting(FileSystemSpace::of);
        // Short, so a start that asks it fails here rather than waits.
        services.volumeSources.networkTimeout = std::chrono::milliseconds(100);
        {
            const AppModel model(memoryStore(), services);
            QVERIFY2(!asked.contains(silent), "the start asked a silent FUSE mount");
            QVERIFY(!lists(model, silent));
            QVERIFY(model.startupVolume().has_value());
        }
    }

    /// The process's own Desktop and Downloads on disks that do not answer: the model is made
    /// without asking them (the program's own folders are taken as written, the built-in actions'
    /// downloads folder read later), and its own questions of them, in the background, reach the
    /// gate they wait at. A question the main thread asked would still be waiting on the disk,
    /// and the model's would wait for its answer instead of being asked. Real FUSE mounts whose
    /// servers never answer, under a time-out no test reaches; skipped where mounts cannot be made.
    void theModelIsMadeWithoutAskingTheOwnHomesFolders() {
        const std::string home = platform::homeDirectory();
        std::vector<std::string> made;
        for (const std::string& name : {"Desktop", "Downloads"})
            if (std::filesystem::create_directory(home + "/" + name)) made.push_back(home + "/" + name);
        const auto removed = qScopeGuard([&] {
            for (const std::string& folder : made) std::filesystem::remove(folder);
        });
        PrivateMounts mounts;
        for (const std::string& name : {"Desktop", "Downloads"})
            if (const std::optional<std::string> why = mounts.mountSilent(home + "/" + name))
                QSKIP(why->c_str());
        const auto gate = std::make_shared<TestGate>();
        ModelServices services;
        services.volumeSources.networkTimeout = std::chrono::minutes(10);
        services.volumeSources.space = [gate, home](const std::string& path) {
            if (path == home + "/Desktop" || path == home + "/Downloads") gate->pass();
            return FileSystemSpace::of(path);
        };
        const AppModel model(memoryStore(), services);
        // Before the model's end, which waits for its questions.
        const auto opened = qScopeGuard([&] {
            mounts.hangUp();
            for (const std::string& name : {"Desktop", "Downloads"}) (void)mounts.unmount(home + "/" + name);
            gate->open();
        });
        QTRY_VERIFY2_WITH_TIMEOUT(gate->arrivals() > 0, "the main thread asked the disks that do not answer",
                                  waitMs);
    }

    void unknownSectionKeepsTheDefault() {
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.section = "LargeFiles";
        QCOMPARE(AppModel(launch).section(), AppSection::overview);
    }

    /// A history that cannot be opened leaves history off and says why wherever a write is
    /// asked; whether a cleanup's report can still be kept is up to the history's folder.
    void aHistoryThatCannotBeOpenedSaysWhy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("reportsKept");
        QTest::newRow("not a database") << "not-a-database"
                                        << "file is not a database" << true;
        QTest::newRow("folder that is a file") << "plain/history.sqlite"
                                               << "Not a directory" << false;
    }
    void aHistoryThatCannotBeOpenedSaysWhy() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFETCH(bool, reportsKept);
        const TempDir folder;
        folder.writeFile("not-a-database", std::string(4096, 'x'));
        folder.writeFile("plain", "x");
        LaunchOptions launch;
        launch.storePath = folder / file.toStdString();
        AppModel model(launch);
        QVERIFY(!model.store());
        const std::string refusal = L("The history file %@ cannot be opened: %@.",
                                      abbreviatingHome(*launch.storePath), reason.toStdString());
        QCOMPARE(model.historyWriteRefusal(), refusal);
        QCOMPARE(model.canKeepReports(), reportsKept);
        QCOMPARE(model.workflows(), Workflow::builtIns());
        QVERIFY(!model.monitoringStart());
        QVERIFY(model.samples().empty());
        Workflow action = Workflow::builtIns().front();
        action.id = "saved";
        action.builtIn = false;
        model.save(action);
        QCOMPARE(model.errorMessage(), refusal);
        QCOMPARE(model.workflows(), Workflow::builtIns());
    }

    void aWritableHistoryKeepsReports_data() {
        QTest::addColumn<QString>("store");
        QTest::newRow("in memory") << "memory";
        QTest::newRow("file") << "history.sqlite";
    }
    void aWritableHistoryKeepsReports() {
        QFETCH(QString, store);
        const TempDir folder;
        LaunchOptions launch;
        launch.storePath = store == "memory" ? store.toStdString() : folder / store.toStdString();
        const AppModel model(launch);
        QVERIFY(model.store());
        QCOMPARE(model.historyWriteRefusal(), std::nullopt);
        QVERIFY(model.canKeepReports());
    }

    void homeOverride() {
        const TempDir folder;
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = folder.path();
        const AppModel model(launch);
        QCOMPARE(model.home(), folder.path());
        QVERIFY(model.homeOverridden());
        QCOMPARE(PathDisplay::home(), folder.path());
        QCOMPARE(abbreviatingHome(folder / "x"), std::string("~/x"));
        // The read-permission probe keeps looking at the real home.
        QCOMPARE(model.fullDiskAccess(), Permissions::hasFullDiskAccess(platform::homeDirectory()));
    }

    // A launch home naming the real home, however written or wherever it comes from, is no
    // override: the machine's own application sources stay read.
    void realHomeIsNoOverride_data() {
        QTest::addColumn<bool>("fromSettings");
        QTest::addColumn<QString>("path");
        const std::string real = platform::homeDirectory();
        const std::string link = links_.path() + "/home-link";
        std::filesystem::create_directory_symlink(real, link);
        for (const bool fromSettings : {false, true}) {
            const char* where = fromSettings ? "settings: " : "command line: ";
            QTest::addRow("%sthe real home", where) << fromSettings << QString::fromStdString(real);
            QTest::addRow("%swith a trailing slash", where)
                << fromSettings << QString::fromStdString(real + "/");
            QTest::addRow("%sa link to it", where) << fromSettings << QString::fromStdString(link);
        }
    }
    void realHomeIsNoOverride() {
        QFETCH(bool, fromSettings);
        QFETCH(QString, path);
        const TempDir folder;
        QSettings settings(QString::fromStdString(folder / "options.conf"), QSettings::IniFormat);
        QStringList arguments{"pelx-clean", "-PelxStore", "memory"};
        if (fromSettings)
            settings.setValue("PelxHome", path);
        else
            arguments << "-PelxHome" << path;
        const AppModel model(LaunchOptions::read(arguments, settings));
        QVERIFY(!model.homeOverridden());
        QCOMPARE(model.home(), platform::homeDirectory());
    }

    void emptyOrRelativeHomeIsRefused_data() {
        QTest::addColumn<QString>("home");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "some/folder";
    }
    void emptyOrRelativeHomeIsRefused() {
        QFETCH(QString, home);
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home.toStdString();
        const AppModel model(launch);
        QCOMPARE(model.home(), platform::homeDirectory());
        QVERIFY(!model.homeOverridden());
    }

    void watchedFoldersEachGetAnEntry() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        {
            HistoryStore store(path);
            store.watch("/w/one");
            store.watch("/w/two");
        }
        LaunchOptions launch;
        launch.storePath = path;
        const AppModel model(launch);
        waitForHistory(model);
        QCOMPARE(model.watched(), (std::vector<std::string>{"/w/one", "/w/two"}));
        QCOMPARE(model.folderSamples().size(), size_t{2});
        QVERIFY(model.folderSamples().at("/w/one").empty());
    }

    /// Without a store nothing can be erased: the lists stay, and the reason is said.
    void erasingAHistoryThatCannotBeOpenedKeepsTheListsAndSaysWhy() {
        const TempDir folder;
        LaunchOptions launch;
        launch.storePath = folder.writeFile("not-a-database", std::string(4096, 'x'));
        AppModel model(launch);
        QVERIFY(!model.store());
        DeletionReport report;
        report.id = "A";
        model.setOperations({report});
        model.setSamples({VolumeSample{}});
        model.setFolderSamples({{"/w", {FolderSample{}}}});
        model.eraseHistory();
        QCOMPARE(model.errorMessage(), model.historyWriteRefusal());
        QCOMPARE(model.operations().size(), size_t{1});
        QCOMPARE(model.samples().size(), size_t{1});
        QCOMPARE(model.folderSamples().size(), size_t{1});
    }
};

std::unique_ptr<QObject> makeModelStartTest() { return std::make_unique<ModelStartTest>(); }
} // namespace pelx::test

#include "ModelStartTest.moc"
