// The overview against a real model over a generated home: what its cards derive from the
// model's values, the scan it starts and the summary and breakdown it shows after it, and when
// it starts the list loads.
#include <clocale>
#include <cstdio>
#include <filesystem>

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestMain.h"
#include "DesignSystem/Components/StatTile.h"
#include "Features/Overview/OverviewFacts.h"
#include "Features/Overview/OverviewScreen.h"
#include "Model/StoredSettings.h"
#include "ScreenFixture.h"

using namespace pelx;
using namespace pelx::test;

namespace {

VolumeInfo volume(int64_t total, int64_t available, int64_t important = -1) {
    VolumeInfo made;
    made.total = total;
    made.available = available;
    made.availableForImportantUsage = important < 0 ? available : important;
    return made;
}

template <typename Widget>
QStringList accessibleNames(const QList<Widget*>& widgets) {
    QStringList names;
    for (const Widget* widget : widgets)
        if (widget->isVisible()) names << widget->accessibleName();
    return names;
}

/// The category cells shown, by title, in their order on the screen: one per category, with its
/// size and share.
QStringList shownCategories(const QWidget& screen) {
    QStringList categories;
    for (const QWidget* cell : screen.findChildren<QWidget*>())
        if (cell->isVisible() && cell->accessibleName().count(", ") == 2 &&
            cell->accessibleName().endsWith("%"))
            categories << cell->accessibleName().section(", ", 0, 0);
    return categories;
}

bool anyListLoaded(const AppModel& model) {
    return model.cachesPhase() != TaskPhase::idle() || model.developerPhase() != TaskPhase::idle() ||
           model.downloadsPhase() != TaskPhase::idle() || model.trashPhase() != TaskPhase::idle();
}

bool allListsLoaded(const AppModel& model) {
    return model.cachesPhase() != TaskPhase::idle() && model.developerPhase() != TaskPhase::idle() &&
           model.downloadsPhase() != TaskPhase::idle() && model.trashPhase() != TaskPhase::idle();
}

} // namespace

class OverviewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the stored "onboarded" is still unset in the sandbox.
    void listsLoadOnlyOnceOnboardingIsDone() {
        GeneratedHome home;
        LaunchOptions launch;
        launch.home = home.path();
        launch.storePath = "memory";
        AppModel model(launch);
        QVERIFY(!StoredSettings::shared().onboarded());
        OverviewScreen screen({model, {}});
        screen.show();
        QApplication::processEvents();
        QVERIFY(!anyListLoaded(model));
        StoredSettings::shared().setOnboarded();
        QVERIFY(allListsLoaded(model));
    }

    void withOnboardingSkippedTheListsLoadWhenShown() {
        GeneratedHome home;
        auto model = modelOf(home); // skips onboarding
        OverviewScreen screen({*model, {}});
        QVERIFY(!anyListLoaded(*model));
        screen.show();
        QVERIFY(allListsLoaded(*model));
    }

    void scanningTheHomeShowsTheMapThenTheSummaryAndBreakdown() {
        GeneratedHome home;
        home.file("Movies/film.mp4", 2'000'000);
        home.file("Music/song.mp3", 600'000);
        home.file("Documents/letter.pdf", 150'000);
        home.file("Documents/notes.txt", 20'000);
        auto model = modelOf(home);
        OverviewScreen screen({*model, {}});
        screen.resize(1000, 1400);
        screen.show();
        QVERIFY(screen.findChildren<StatTile*>().isEmpty());
        grab(screen, "overview-before");

        auto* scanHome = screen.findChild<QPushButton*>("overview.scanHome");
        QVERIFY(scanHome != nullptr && scanHome->isEnabled());
        QTest::mouseClick(scanHome, Qt::LeftButton);
        QCOMPARE(model->section(), AppSection::map);
        QTRY_COMPARE(model->scanPhase(), TaskPhase::done());
        QCOMPARE(model->scan()->tree->rootPath(), home.path());

        QTRY_COMPARE(screen.findChildren<StatTile*>().size(), 4);
        QTRY_VERIFY(screen.findChild<QPushButton*>("overview.scanHome")->isEnabled());
        const QStringList tiles = accessibleNames(screen.findChildren<StatTile*>());
        QCOMPARE(tiles.size(), 4);
        QVERIFY2(tiles[0].startsWith("Size on disk, ") && tiles[0].endsWith(", ~"), qPrintable(tiles[0]));
        QVERIFY2(tiles[1] == "Content size, 2.8 MB, Sum of file lengths", qPrintable(tiles[1]));
        QCOMPARE(tiles[2], QStringLiteral("Files, 4, 4 folders"));
        QVERIFY2(tiles[3].startsWith("Scan duration, ") && tiles[3].contains(" s, "), qPrintable(tiles[3]));

        // Categories, largest first, each with its share. They are summed in the background after
        // the scan, so they may arrive after the summary.
        QTRY_COMPARE(shownCategories(screen), (QStringList{"Video", "Audio", "Documents"}));
        grab(screen, "overview-after");
    }

    void whileAScanRunsOnlyChooseStaysEnabled() {
        GeneratedHome home;
        home.file("Documents/letter.pdf", 150'000);
        auto model = modelOf(home);
        model->startScan(home.path()); // running before the screen exists
        OverviewScreen screen({*model, {}});
        screen.show();
        QStringList enabled;
        for (const QPushButton* button : screen.findChildren<QPushButton*>())
            if (button->isVisibleTo(&screen) && button->isEnabled()) enabled << button->text();
        QCOMPARE(enabled, QStringList{"Choose…"}); // every volume's "Scan" too is off
        QTRY_COMPARE(model->scanPhase(), TaskPhase::done());
        QTRY_VERIFY(screen.findChild<QPushButton*>("overview.scanDocuments") != nullptr &&
                    screen.findChild<QPushButton*>("overview.scanDocuments")->isEnabled());
        for (const QPushButton* button : screen.findChildren<QPushButton*>())
            if (button->accessibleName().startsWith("Scan ")) QVERIFY(button->isEnabled());
        QCOMPARE(model->section(), AppSection::overview); // a scan started elsewhere leaves the section
    }

    /// The Downloads and Documents buttons scan the user folders the model read at start; the card
    /// never reads them itself, so a file changed since does not move them.
    void theScanButtonsScanTheFoldersTheModelRead() {
        GeneratedHome home;
        home.file("Téléchargements/setup.bin", 1000);
        home.file("Docs/letter.pdf", 1000);
        const auto writeUserDirs = [&](const char* text) {
            QFile file(QString::fromStdString(home.folder(".config") + "/user-dirs.dirs"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        writeUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
        auto model = modelOf(home);
        OverviewScreen screen({*model, {}});
        screen.show();
        QTRY_VERIFY(screen.findChild<QPushButton*>("overview.scanDownloads") != nullptr);
        writeUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere\"\n");
        for (const auto& [button, folder] : {std::pair{"overview.scanDownloads", "/Téléchargements"},
                                             std::pair{"overview.scanDocuments", "/Docs"}}) {
            QTRY_VERIFY(screen.findChild<QPushButton*>(button) != nullptr &&
                        screen.findChild<QPushButton*>(button)->isEnabled());
            screen.findChild<QPushButton*>(button)->click();
            QTRY_VERIFY(!model->scanPhase().isRunning());
            QVERIFY(model->scan().has_value());
            QCOMPARE(model->scan()->tree->rootPath(), home.path() + folder);
        }
    }

    // A scan never starts at a link: a linked Downloads folder is scanned where it leads.
    void theDownloadsButtonScansWhereALinkedFolderLeads() {
        GeneratedHome home;
        home.file("Disk/Downloads/setup.bin", 1000);
        std::filesystem::create_directory_symlink(home.path() + "/Disk/Downloads",
                                                  home.path() + "/Downloads");
        auto model = modelOf(home);
        OverviewScreen screen({*model, {}});
        screen.show();
        QTRY_VERIFY(screen.findChild<QPushButton*>("overview.scanDownloads") != nullptr);
        screen.findChild<QPushButton*>("overview.scanDownloads")->click();
        QTRY_VERIFY(!model->scanPhase().isRunning());
        QVERIFY(model->scan().has_value());
        QCOMPARE(model->scan()->tree->rootPath(), home.path() + "/Disk/Downloads");
    }

    void factsTable() {
        using namespace OverviewFacts;
        // Usage bar: under a tenth free is the review colour, a tenth exactly is not.
        QCOMPARE(usageBar(volume(1000, 99)).color, Token::review);
        QCOMPARE(usageBar(volume(1000, 100)).color, Token::accent);
        QCOMPARE(usageBar(volume(1000, 100)).fraction, 0.9);
        QCOMPARE(usageBar(volume(0, 0)).fraction, 1.0);
        QCOMPARE(usageBar(volume(0, 0)).color, Token::review);
        // Purgeable note strictly above 500 MB.
        QVERIFY(!purgeableNote(volume(10'000'000'000, 1'000'000'000, 1'500'000'000)));
        QCOMPARE(purgeableNote(volume(10'000'000'000, 1'000'000'000, 1'500'000'001)), int64_t(500'000'001));
        // The startup volume keeps its symbol even when it is also a network volume.
        VolumeInfo startup = volume(1, 1);
        startup.isStartup = true;
        startup.isNetwork = true;
        QCOMPARE(volumeSymbol(startup), "internaldrive.fill");
        startup.isStartup = false;
        QCOMPARE(volumeSymbol(startup), "network");
        QCOMPARE(volumeSymbol(volume(1, 1)), "externaldrive.fill");
        // A zero duration gives zero items per second.
        ScanResult result;
        result.files = 10;
        result.directories = 3;
        QCOMPARE(scanRate(result), int64_t(0));
        result.duration = 0.4;
        QCOMPARE(scanRate(result), int64_t(32));
        // Shares of all-zero totals are all zero.
        const std::vector<CategoryTotal> zero{{FileCategory::video, 0, 0, 1}, {FileCategory::audio, 0, 0, 1}};
        QCOMPARE(shareText(shares(zero)[0]), std::string("0%"));
        const std::vector<CategoryTotal> some{{FileCategory::video, 0, 3, 1}, {FileCategory::audio, 0, 1, 1}};
        QCOMPARE(shareText(shares(some)[0]), std::string("75%"));
        // A point whatever the C library's numeric locale, which the toolkit takes from the
        // environment.
        const QTemporaryDir locales;
        QProcess make;
        make.start("localedef", {"-i", "fr_CA", "-f", "UTF-8", locales.filePath("fr_CA.UTF-8")});
        if (make.waitForFinished(60'000) && qputenv("LOCPATH", locales.path().toLocal8Bit())) {
            const std::string before = std::setlocale(LC_NUMERIC, nullptr);
            if (std::setlocale(LC_NUMERIC, "fr_CA.UTF-8") != nullptr) {
                char comma[16];
                std::snprintf(comma, sizeof comma, "%.1f", 1.5);
                QCOMPARE(comma, "1,5"); // the locale took
                QCOMPARE(shareText(12.6), std::string("13%"));
            } else {
                qWarning("no comma locale could be made: the locale case was not run");
            }
            std::setlocale(LC_NUMERIC, before.c_str());
            qunsetenv("LOCPATH");
        }
        // Every destination is a section of its own.
        QCOMPARE(destinationSection(Recommendation::Destination::largeFiles), AppSection::largeFiles);
        for (const Recommendation::Destination destination : allDestinations)
            QCOMPARE(AppSections::rawValue(destinationSection(destination)), rawValue(destination));
    }
};

PELX_APP_TEST_MAIN(OverviewTest)
#include "OverviewTest.moc"
