#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "Model/AppModel.h"
#include "Model/DeadMounts.h"
#include "Model/ModelTestSuite.h"
#include "Model/TestGate.h"
#include "StorageAccounting/Localizer.h"
#include "Support/BundleFixture.h"
#include "Support/FakeLinuxApps.h"
#include "Support/PrivateMounts.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

constexpr int waitMs = 60'000;

/// A model on a home folder of the test's own.
LaunchOptions onHome(const TempDir& home) {
    LaunchOptions launch;
    launch.storePath = "memory";
    launch.home = home.path();
    return launch;
}

} // namespace

class LoaderTest : public QObject {
    Q_OBJECT

private slots:
    void aMissingDownloadsFolderSaysSo() {
        const TempDir home;
        AppModel model(onHome(home));
        model.loadDownloads(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            model.downloadsPhase(),
            TaskPhase::failed(L("Your Downloads folder (%@) does not exist.", "~/Downloads")), waitMs);
        QVERIFY(model.downloadsProblem() == DownloadsFolder::Problem::Kind::missing);
        QVERIFY(model.downloads().empty());
    }

    /// The music folder linked into a disk that never answers, and an entry of the downloads
    /// folder where such a disk is mounted, leave the list loading, the place resolver's time-out
    /// taken from the model's volume sources: FUSE file systems, and FUSE block devices as NTFS
    /// and exFAT disks show; in a private mount namespace, skipped where the machine allows none.
    void aDiskThatNeverAnswersNeverHoldsTheDownloads_data() {
        QTest::addColumn<bool>("blockDevice");
        QTest::newRow("fuse") << false;
        QTest::newRow("fuseblk") << true;
    }
    void aDiskThatNeverAnswersNeverHoldsTheDownloads() {
        QFETCH(bool, blockDevice);
        const TempDir home;
        home.writeFile("Downloads/setup.bin", std::string(1000, 'x'));
        const std::string remote = home.makeDir("remote");
        const std::string disk = home.makeDir("Downloads/disk");
        QVERIFY(::symlink((remote + "/Music").c_str(), (home.path() + "/Music").c_str()) == 0);
        PrivateMounts mounts;
        for (const std::string& target : {remote, disk})
            if (const std::optional<std::string> why =
                    blockDevice ? mounts.mountSilentDisk(target) : mounts.mountSilent(target))
                QSKIP(why->c_str());
        ModelServices services;
        services.volumeSources.networkTimeout = std::chrono::milliseconds(100);
        AppModel model(onHome(home), services);
        model.loadDownloads(false);
        QTRY_VERIFY_WITH_TIMEOUT(!model.downloadsPhase().isRunning(), waitMs);
        mounts.hangUp();
        QCOMPARE(model.downloadsPhase(), TaskPhase::done());
        QCOMPARE(model.downloads().size(), size_t{1});
        QCOMPARE(model.downloads()[0].path, home.path() + "/Downloads/setup.bin");
    }

    /// The home's Desktop and Downloads on disks that do not answer: the model is made and its
    /// loaders asked while every question of those disks waits, the home's folders being read in
    /// the background work that needs them; once the disks answer (here: gone, leaving the
    /// folders they covered) what is shown is read from there: an AppImage kept in the downloads
    /// folder leaves its data no leftover. Real FUSE mounts whose servers never answer, asked
    /// through the model's volume sources and held at a gate until the test lets them through;
    /// in a private mount namespace, skipped where the machine allows none.
    void userFoldersOnDisksThatDoNotAnswerNeverHoldTheMainThread() {
        const TempDir root;
        const FakeLinuxApps machine(root);
        const std::string home = machine.home();
        const std::string desk = home + "/Desk";
        const std::string down = home + "/Down";
        machine.write(home + "/.config/user-dirs.dirs",
                      "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOWNLOAD_DIR=\"$HOME/Down\"\n");
        machine.appImage("Other.AppImage");
        machine.appImage("Zephyr-2.AppImage", down);
        machine.write(desk + "/notes.txt", "x");
        machine.write(home + "/.config/org.example.Zephyr/state.db", std::string(40'000, 'z'));
        const std::string removed =
            std::filesystem::path(
                machine.write(home + "/.config/org.removed.Player/media.db", std::string(40'000, 'm')))
                .parent_path();
        PrivateMounts mounts;
        for (const std::string& target : {desk, down})
            if (const std::optional<std::string> why = mounts.mountSilent(target)) QSKIP(why->c_str());
        const auto gate = std::make_shared<TestGate>();
        const auto opened = qScopeGuard([&] {
            mounts.hangUp();
            gate->open();
        });
        ModelServices services;
        // Long: the questions wait for the gate, never for a time-out.
        services.volumeSources.networkTimeout = std::chrono::minutes(10);
        services.volumeSources.space = [gate, desk, down](const std::string& path) {
            if (path == desk || path == down) gate->pass();
            return FileSystemSpace::of(path);
        };
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home;
        AppModel model(launch, services);
        model.loadApps(false);
        model.loadCaches(false);
        model.loadLeftovers();
        // Every call returned while the disks' questions wait unanswered: the user folders, read
        // in the background through them, are not known yet. Known, they were given up on before.
        QTRY_VERIFY_WITH_TIMEOUT(gate->arrivals() > 0 || model.userFolders(), waitMs);
        QVERIFY2(!model.userFolders(), "the disks were given up on before the model was made");
        QVERIFY(model.appsPhase().isRunning());
        QVERIFY(model.cachesPhase().isRunning());
        QVERIFY(model.leftoversPhase().isRunning());
        QVERIFY(!model.userFolders());
        mounts.hangUp();
        for (const std::string& target : {desk, down}) {
            const std::optional<std::string> why = mounts.unmount(target);
            QVERIFY2(!why, why.value_or("").c_str());
        }
        gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(model.leftoversPhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.appsPhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.cachesPhase(), TaskPhase::done(), waitMs);
        std::vector<std::string> leftovers;
        for (const Leftover& leftover : model.leftovers()) leftovers.push_back(leftover.path);
        QCOMPARE(leftovers, std::vector<std::string>{removed});
        QTRY_VERIFY_WITH_TIMEOUT(model.userFolders().has_value(), waitMs);
        QCOMPARE(model.userFolders()->downloads, down);
        QCOMPARE(model.userFolders()->desktop, desk);
    }

    /// A data folder on a disk that may hang is not followed at the start, so until the
    /// background reading lands, the user's Flatpak installation and Trash are taken as the
    /// environment names them, besides the defaults: refused and left out there too, never
    /// offered. The reading is held at a gate (a long time-out: nothing waits for one).
    void aDataFolderOnADiskThatMayHangIsLeftOutAsWrittenUntilRead() {
        const TempDir root;
        const std::string net = root.makeDir("net");
        const std::string data = root.makeDir("net/data");
        ScopedEnvironment environment;
        environment.set("XDG_DATA_HOME", data);
        DeadMounts dead({net}, std::chrono::minutes(10));
        ModelServices services;
        services.volumeSources = dead.sources;
        LaunchOptions launch;
        launch.storePath = "memory";
        AppModel model(launch, services);
        const auto released = qScopeGuard([&] { dead.release(); });
        const LeftOutPlaces places = model.leftOutPlaces();
        const auto has = [](const std::vector<std::string>& list, const std::string& place) {
            return std::ranges::find(list, place) != list.end();
        };
        const std::string defaultData = qEnvironmentVariable("HOME").toStdString() + "/.local/share";
        for (const std::string& folder : {data, defaultData}) {
            QVERIFY2(has(places.packageFolders, folder + "/flatpak/app"), folder.c_str());
            QVERIFY2(has(places.excludedFolders, folder + "/Trash"), folder.c_str());
        }
        QVERIFY(!model.userFolders());
    }

    void downloadsComeFromTheHomesUserFolder() {
        const TempDir home;
        home.writeFile("Downloads/not-these.bin", std::string(1000, 'x'));
        home.writeFile("Téléchargements/setup.bin", std::string(1000, 'x'));
        home.writeFile("Téléchargements/notes.txt", std::string(1000, 'x'));
        home.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        {
            AppModel model(onHome(home));
            model.loadDownloads(false);
            QTRY_COMPARE_WITH_TIMEOUT(model.downloadsPhase(), TaskPhase::done(), waitMs);
            QCOMPARE(model.downloads().size(), size_t{2});
        }
        // The home as the downloads folder switches it off: nothing, not the whole home, and why.
        home.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
        AppModel model(onHome(home));
        model.loadDownloads(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            model.downloadsPhase(),
            TaskPhase::failed(
                L("Your Downloads folder (%@) is your home folder (%@): nothing in it is offered "
                  "as a download.",
                  "~", "~")),
            waitMs);
        QVERIFY(model.downloadsProblem() == DownloadsFolder::Problem::Kind::withheld);
        QVERIFY(model.downloads().empty());
    }

    /// The user folders are read at start off the main thread: nothing when the model is made,
    /// then the home's, and the process's own home's apart from a launch home.
    void theUserFoldersAreReadInTheBackgroundAtStart() {
        const TempDir home;
        home.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        AppModel model(onHome(home));
        QVERIFY(!model.userFolders().has_value());
        QVERIFY(!model.ownUserFolders().has_value());
        QSignalSpy read(&model, &AppModel::userFoldersChanged);
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, waitMs);
        QCOMPARE(model.userFolders()->downloads, home.path() + "/Téléchargements");
        QCOMPARE(model.ownHome(), qEnvironmentVariable("HOME").toStdString());
        QVERIFY(model.ownUserFolders().has_value());
        QCOMPARE(*model.ownUserFolders(), platform::UserFolders::of(model.ownHome()));
    }

    /// A downloads folder inside the documents is read where the user keeps it, and user folders
    /// kept inside the downloads folder are never offered as downloads.
    void nestedUserFoldersAreReadAsWrittenAndNeverOffered() {
        const TempDir home;
        home.writeFile("Downloads/not-these.bin", std::string(1000, 'x'));
        home.writeFile("Documents/Downloads/setup.bin", std::string(1000, 'x'));
        home.writeFile("Documents/Downloads/Docs/letter.txt", std::string(1000, 'x'));
        home.writeFile("Documents/Downloads/Media/Music/song.mp3", std::string(1000, 'x'));
        home.writeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Documents/Downloads\"\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/Documents/Downloads/Docs\"\n"
                                                 "XDG_MUSIC_DIR=\"$HOME/Documents/Downloads/Media/Music\"\n");
        AppModel model(onHome(home));
        model.loadDownloads(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.downloadsPhase(), TaskPhase::done(), waitMs);
        std::vector<std::string> paths;
        for (const DownloadEntry& entry : model.downloads()) paths.push_back(entry.path);
        QCOMPARE(paths, std::vector<std::string>{home.path() + "/Documents/Downloads/setup.bin"});
    }

    void downloadsFailThenReloadWhenForced() {
        const TempDir home;
        home.writeFile("Downloads", "not a folder"); // cannot be listed
        AppModel model(onHome(home));
        model.loadDownloads(false);
        QCOMPARE(model.downloadsPhase(), TaskPhase::running());
        QTRY_VERIFY_WITH_TIMEOUT(!model.downloadsPhase().isRunning(), waitMs);
        QCOMPARE(model.downloadsPhase(),
                 TaskPhase::failed(L("Your Downloads folder (%@) is not a folder.", "~/Downloads")));
        QVERIFY(model.downloadsProblem() == DownloadsFolder::Problem::Kind::unreadable);
        QVERIFY(model.downloads().empty());

        std::filesystem::remove(home.path() + "/Downloads");
        home.writeFile("Downloads/setup.bin", std::string(1000, 'x'));
        QSignalSpy phase(&model, &AppModel::downloadsPhaseChanged);
        model.loadDownloads(false); // not forced after a failure: nothing
        QCOMPARE(phase.count(), 0);
        model.loadDownloads(true);
        model.loadDownloads(true); // running: nothing, forced or not
        QCOMPARE(phase.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(model.downloadsPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.downloads().size(), size_t{1});
    }

    void catalogsTrashAndLeftoversFinish() {
        const TempDir home;
        home.makeDir(".cache");
        AppModel model(onHome(home));
        model.loadCaches(false);
        model.loadDeveloper(false);
        model.loadTrash(false);
        model.loadLeftovers();
        QTRY_COMPARE_WITH_TIMEOUT(model.cachesPhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.developerPhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.trashPhase(), TaskPhase::done(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.leftoversPhase(), TaskPhase::done(), waitMs);
        // Under a moved home only that home's Trash is looked at.
        for (const TrashLocation& location : model.trash()) QVERIFY(location.path.starts_with(home.path()));
        QSignalSpy phase(&model, &AppModel::cachesPhaseChanged);
        model.loadCaches(false); // done, not forced: nothing
        QCOMPARE(phase.count(), 0);
        model.loadCaches(true);
        QCOMPARE(model.cachesPhase(), TaskPhase::running());
        QTRY_COMPARE_WITH_TIMEOUT(model.cachesPhase(), TaskPhase::done(), waitMs);
        model.loadLeftovers(); // looked for again on every ask
        QCOMPARE(model.leftoversPhase(), TaskPhase::running());
        QTRY_COMPARE_WITH_TIMEOUT(model.leftoversPhase(), TaskPhase::done(), waitMs);
    }

    /// A sandbox's cache is named after its application even before the applications are
    /// listed, from the home's own installations (its desktop name, not its id); an application
    /// no installation knows reads as a name made from its id.
    void sandboxCachesAreNamedBeforeTheApplicationsAreListed() {
        const TempDir root;
        const FakeLinuxApps machine(root);
        machine.flatpak(machine.userFlatpak(), "org.example.Brushes", "", "", "Brush Studio");
        machine.write(machine.home() + "/.var/app/org.example.Brushes/cache/tiles",
                      std::string(100'000, 'x'));
        machine.write(machine.home() + "/snap/sketcher/common/.cache/tiles", std::string(100'000, 'x'));
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = machine.home();
        AppModel model(launch);
        model.loadCaches(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.cachesPhase(), TaskPhase::done(), waitMs);
        QVERIFY(model.apps().empty());
        std::map<std::string, std::string> owners;
        for (const CleanupItem& item : model.caches())
            owners[item.path.substr(machine.home().size())] = item.owner.value_or("");
        const std::map<std::string, std::string> expected{
            {"/.var/app/org.example.Brushes/cache", "Brush Studio"},
            {"/snap/sketcher/common/.cache", "Sketcher"},
        };
        QCOMPARE(owners, expected);
    }

    /// A put-back while the Trash is listed may change what that listing read: a forced reload
    /// asked meanwhile lists once more and only the newer listing is published; an unforced one
    /// asks nothing. Listing n answers n locations once the gate lets it through.
    void aForcedTrashReloadDuringAListingListsAgain() {
        const TempDir home;
        auto gate = std::make_shared<TestGate>();
        auto listings = std::make_shared<std::atomic<int>>(0);
        ModelServices services;
        services.trashLister = [gate, listings](const std::string&, const std::vector<VolumeInfo>&) {
            const int listing = ++*listings;
            gate->pass();
            return std::vector<TrashLocation>(static_cast<size_t>(listing));
        };
        AppModel model(onHome(home), services);
        const auto opened = qScopeGuard([&] { gate->open(); });
        QSignalSpy published(&model, &AppModel::trashChanged);

        model.loadTrash(true);
        model.loadTrash(false);
        gate->allow(1);
        QTRY_COMPARE_WITH_TIMEOUT(model.trashPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(listings->load(), 1);
        QCOMPARE(model.trash().size(), size_t{1});

        model.loadTrash(true);
        model.loadTrash(true);
        QCOMPARE(model.trashPhase(), TaskPhase::running());
        gate->allow(2);
        QTRY_COMPARE_WITH_TIMEOUT(model.trashPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(listings->load(), 3);
        QCOMPARE(model.trash().size(), size_t{3});
        QCOMPARE(published.count(), 2);
    }

    void applicationsAreEnrichedEntryByEntry() {
        const TempDir home;
        for (int i = 0; i < 17; ++i) {
            const std::string name = "App" + std::to_string(100 + i);
            makeBundle(home / ("Applications/" + name + ".app"),
                       {{"CFBundleIdentifier", "com.example." + name}, {"CFBundleName", name}});
        }
        AppModel model(onHome(home));
        QSignalSpy apps(&model, &AppModel::appsChanged);
        model.loadApps(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.appsPhase(), TaskPhase::done(), waitMs);
        QCOMPARE(model.apps().size(), size_t{17});
        QTRY_VERIFY_WITH_TIMEOUT(
            std::ranges::all_of(model.apps(),
                                [](const InstalledApp& app) { return app.signature.has_value(); }),
            waitMs);
        // One notification for the list, then one per enriched entry.
        QCOMPARE(apps.count(), 1 + 17);

        const InstalledApp first = model.apps().front();
        QSignalSpy associated(&model, &AppModel::associatedChanged);
        model.loadAssociated(first);
        QTRY_COMPARE_WITH_TIMEOUT(associated.count(), 1, waitMs);
        QVERIFY(model.associated().contains(first.path));
        model.loadAssociated(first); // already loaded, even when empty
        QCOMPARE(associated.count(), 1);
    }

    /// The home's programs are judged with the model's place sources: a disk that the mount table
    /// of its volume sources lists inside Solo's folder keeps the folder from being Solo's own.
    void applicationsAreJudgedWithTheModelsMounts() {
        const TempDir home;
        const std::string solo = home.writeFile("opt/solo/solo", "program");
        home.writeFile("opt/solo/cache/index", "index");
        home.writeFile(".local/share/applications/solo.desktop",
                       "[Desktop Entry]\nType=Application\nName=Solo\nExec=" + solo + "\n");
        const TempDir proc;
        proc.writeFile("self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:17 / " + home.path() +
                                             "/opt/solo/cache rw - ext4 /dev/sdb1 rw\n");
        ModelServices services;
        services.volumeSources.procRoot = proc.path();
        AppModel model(onHome(home), services);
        model.loadApps(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.appsPhase(), TaskPhase::done(), waitMs);
        const auto row = std::ranges::find(model.apps(), std::string("solo"), &InstalledApp::bundleID);
        QVERIFY(row != model.apps().end());
        QCOMPARE(row->companion, std::string());
        QCOMPARE(row->programFolder, home.path() + "/opt/solo");
    }

    /// Another program started from Alpha's folder keeps "Select Application Only" on Alpha from
    /// taking the folder (and Beta's program and data with it): a script in ~/bin with no entry,
    /// or Beta's entry running a wrapper whose pattern (~/opt/alpha-*/beta) the shell matches to
    /// Beta's program there. Without either the folder is Alpha's and selected whole.
    void anotherProgramStartedFromAlphasFolderKeepsItFromBeingSelected() {
        const struct {
            const char* name;
            std::vector<std::pair<std::string, std::string>> files; // executable scripts
            std::vector<std::pair<std::string, std::string>> entries;
        } cases[] = {
            {"Alpha alone", {}, {}},
            {"a script in ~/bin", {{"bin/beta", "#!/bin/sh\nexec ~/opt/alpha-2.1/beta \"$@\"\n"}}, {}},
            {"a pattern in Beta's wrapper",
             {{".local/bin/beta", "#!/bin/sh\nexec ~/opt/alpha-*/beta \"$@\"\n"}},
             {{".local/share/applications/beta.desktop",
               "[Desktop Entry]\nType=Application\nName=Beta\nExec=beta %F\n"}}},
        };
        for (const auto& c : cases) {
            const TempDir home;
            const std::string folder = home.path() + "/opt/alpha-2.1";
            for (const char* program : {"alpha", "beta"})
                std::filesystem::permissions(
                    home.writeFile("opt/alpha-2.1/" + std::string(program), std::string("\x7f"
                                                                                        "ELF\x02\x01\x01\x00",
                                                                                        8)),
                    std::filesystem::perms::owner_all);
            home.writeFile("opt/alpha-2.1/beta-data/work.db", "data");
            const std::string entry = home.writeFile(
                ".local/share/applications/alpha.desktop",
                "[Desktop Entry]\nType=Application\nName=Alpha\nExec=~/opt/alpha-2.1/alpha %U\n");
            for (const auto& [path, text] : c.files)
                std::filesystem::permissions(home.writeFile(path, text), std::filesystem::perms::owner_all);
            for (const auto& [path, text] : c.entries) home.writeFile(path, text);
            AppModel model(onHome(home));
            model.loadApps(false);
            QTRY_COMPARE_WITH_TIMEOUT(model.appsPhase(), TaskPhase::done(), waitMs);
            const auto alpha = [&] { return std::ranges::find(model.apps(), entry, &InstalledApp::path); };
            QVERIFY2(alpha() != model.apps().end(), c.name);
            QTRY_VERIFY_WITH_TIMEOUT(alpha()->measurement.has_value(), waitMs);
            model.selectUninstall(*alpha(), {}); // as "Select Application Only" does
            std::vector<std::string> selected;
            for (const auto& [path, item] : model.basket()) selected.push_back(path);
            if (c.files.empty()) {
                QCOMPARE(selected, (std::vector<std::string>{entry, folder}));
                continue;
            }
            QVERIFY2(alpha()->programFolder == folder, c.name);
            QVERIFY2(std::ranges::none_of(selected,
                                          [&](const std::string& path) {
                                              return path == folder || path.starts_with(folder + "/");
                                          }),
                     c.name);
        }
    }

    void emptyApplicationFolderStartsNoEnrichment() {
        const TempDir home;
        AppModel model(onHome(home));
        QSignalSpy apps(&model, &AppModel::appsChanged);
        model.loadApps(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.appsPhase(), TaskPhase::done(), waitMs);
        QVERIFY(model.apps().empty());
        QCOMPARE(apps.count(), 0);
    }
};

std::unique_ptr<QObject> makeLoaderTest() { return std::make_unique<LoaderTest>(); }

} // namespace pelx::test

#include "LoaderTest.moc"
