// What the main window shows over its content, against a real model (history in memory,
// sandbox home): the one error alert follows the model's message and clears it; the onboarding
// opens on a first launch only; the launch handling runs once per run, not when the window
// is shown again; the cleaning overlay follows the model.
#include <sys/stat.h>

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestMain.h"
#include "CleanupPlanner/Permissions.h"
#include "Model/AppModel.h"
#include "Model/StoredSettings.h"
#include "Persistence/HistoryJournal.h"
#include "Platform/Trash/Trash.h"
#include "Shell/ErrorAlert.h"
#include "Shell/RootWindow.h"

using namespace pelx;

class SheetsTest : public QObject {
    Q_OBJECT

    static LaunchOptions launch(bool skipOnboarding = true) {
        LaunchOptions options;
        options.storePath = "memory";
        options.skipOnboarding = skipOnboarding;
        return options;
    }

    static void showAndWait(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    static void writeText(const std::string& path, const std::string& text) {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text.data(), qint64(text.size())), qint64(text.size()));
    }

    static QDialog* onboarding(const QWidget& window) { return window.findChild<QDialog*>("onboarding"); }

    static QList<ErrorAlert*> openAlerts(const QWidget& window) {
        QList<ErrorAlert*> open;
        for (ErrorAlert* alert : window.findChildren<ErrorAlert*>("alert"))
            if (alert->isVisible()) open << alert;
        return open;
    }

private slots:
    void init() {
        // Each case starts as a first launch.
        QSettings(StoredSettings::organization, StoredSettings::application).remove("onboarded");
    }

    void theAlertShowsTheModelsMessageAndOkClearsIt() {
        AppModel model(launch());
        RootWindow window(model);
        showAndWait(window);

        model.setErrorMessage("The first failure.");
        QCOMPARE(openAlerts(window).size(), 1);
        QCOMPARE(openAlerts(window).front()->windowTitle(), QStringLiteral("Pelx Clean"));
        QCOMPARE(openAlerts(window).front()->message(), QStringLiteral("The first failure."));
        // A second message replaces the text of the open alert; there is still one alert.
        model.setErrorMessage("The second failure.");
        QCOMPARE(openAlerts(window).size(), 1);
        ErrorAlert* alert = openAlerts(window).front();
        QCOMPARE(alert->message(), QStringLiteral("The second failure."));

        QTest::mouseClick(alert->findChild<QPushButton*>("alert.ok"), Qt::LeftButton);
        QVERIFY(!model.errorMessage().has_value());
        QVERIFY(openAlerts(window).isEmpty());
    }

    /// A session killed while moving `root`/home/a to a Trash whose disk is then away: its journal
    /// is beside `root`/history.sqlite, and the mounts in `root`/away hold no disk.
    static void endMidMoveToADiskAway(const std::string& root) {
        const std::string item = root + "/home/a";
        QVERIFY(QDir().mkpath(QString::fromStdString(root + "/home")));
        QVERIFY(QDir().mkpath(QString::fromStdString(root + "/away/self")));
        writeText(item, "aaaa");
        writeText(root + "/away/self/mountinfo", "1 0 0:99 / /proc rw - proc proc rw\n");
        {
            HistoryJournal journal(root + "/history.sqlite");
            DeletionReport sofar;
            sofar.id = DeletionReport::newId();
            sofar.started = std::chrono::system_clock::now();
            DeletionRecord pending;
            pending.path = item;
            pending.status = DeletionStatus::movedToTrash;
            struct stat status {};
            QCOMPARE(::lstat(item.c_str(), &status), 0);
            pending.trashIdentity = TrashedFile{uint64_t(status.st_ino), std::nullopt, {}};
            const Trash::Move move = Trash(root + "/disk/Trash", {})
                                         .moveToTrash(item, FileIdentity::of(status),
                                                      [&](const std::string& location,
                                                          const TrashVolume& volume, const std::string&) {
                                                          pending.trashPath = location;
                                                          return journal.noteMove(sofar, pending, volume);
                                                      });
            QVERIFY(move.location);
        } // killed before its record
        QVERIFY(
            QDir().rename(QString::fromStdString(root + "/disk"), QString::fromStdString(root + "/gone")));
    }

    /// A model started after `endMidMoveToADiskAway(root)`, the disk still away.
    static std::unique_ptr<AppModel> startedAfterTheKill(const std::string& root) {
        LaunchOptions options = launch();
        options.storePath = root + "/history.sqlite";
        ModelServices services;
        services.volumeSources.procRoot = root + "/away";
        return std::make_unique<AppModel>(options, services);
    }

    static QList<QPushButton*> offers(const ErrorAlert& alert) {
        return alert.findChildren<QPushButton*>("alert.offer");
    }

    // A session killed while moving an item to a Trash whose disk is then away (mounted nowhere):
    // the start's alert says so and offers to stop waiting for the disk, which lands the item's
    // record, said not to be settled, and closes the alert.
    void theAlertOffersToStopWaitingForADiskAway() {
        const QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        endMidMoveToADiskAway(root);
        if (QTest::currentTestFailed()) return;
        const std::unique_ptr<AppModel> started = startedAfterTheKill(root);
        AppModel& model = *started;
        RootWindow window(model);
        showAndWait(window);
        QTRY_COMPARE(openAlerts(window).size(), 1);
        auto* stop = openAlerts(window).front()->findChild<QPushButton*>("alert.offer");
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("Stop waiting for this disk"));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY(model.waitingTrashes().empty());
        QTRY_VERIFY(openAlerts(window).isEmpty());
        // The history's list is read again in the background once the record landed.
        QTRY_COMPARE(model.runs().size(), size_t{1});
        QTRY_COMPARE(model.runs().front().records(), int64_t{1});
        model.readReport(model.runs().front().id);
        QTRY_COMPARE(model.operations().size(), size_t{1});
        QCOMPARE(model.operations().front().records.front().path, root + "/home/a");
    }

    // While a disk is waited for, an alert about something else (a report that could not be
    // written) offers nothing: stopping the wait there would land the waiting records as not
    // settled unasked. The offer comes back with the message that says what waits.
    void onlyTheAlertAboutTheWaitingDisksOffersToStopWaiting_data() {
        QTest::addColumn<bool>("dismissedFirst");
        QTest::newRow("another message in the open alert") << false;
        QTest::newRow("another alert after it was closed") << true;
    }

    void onlyTheAlertAboutTheWaitingDisksOffersToStopWaiting() {
        QFETCH(bool, dismissedFirst);
        const QTemporaryDir folder;
        endMidMoveToADiskAway(folder.path().toStdString());
        if (QTest::currentTestFailed()) return;
        const std::unique_ptr<AppModel> started = startedAfterTheKill(folder.path().toStdString());
        AppModel& model = *started;
        RootWindow window(model);
        showAndWait(window);
        QTRY_COMPARE(openAlerts(window).size(), 1);
        QCOMPARE(offers(*openAlerts(window).front()).size(), 1);
        const OptionalText waiting = model.errorMessage();
        if (dismissedFirst) {
            QTest::keyClick(openAlerts(window).front(), Qt::Key_Escape);
            QVERIFY(openAlerts(window).isEmpty());
        }
        model.setErrorMessage("Could not write the report.");
        QCOMPARE(openAlerts(window).size(), 1);
        QCOMPARE(openAlerts(window).front()->message(), QStringLiteral("Could not write the report."));
        QVERIFY(offers(*openAlerts(window).front()).isEmpty());
        QCOMPARE(model.waitingTrashes().size(), size_t{1});
        model.setErrorMessage(waiting);
        QCOMPARE(offers(*openAlerts(window).front()).size(), 1);
    }

    void everyWayOfClosingTheAlertClearsTheMessage_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("window close") << "close";
    }

    void everyWayOfClosingTheAlertClearsTheMessage() {
        QFETCH(QString, way);
        AppModel model(launch());
        RootWindow window(model);
        showAndWait(window);
        model.setErrorMessage("Could not write the report.");
        QCOMPARE(openAlerts(window).size(), 1);
        ErrorAlert* alert = openAlerts(window).front();
        if (way == "Return") QTest::keyClick(alert, Qt::Key_Return);
        if (way == "Escape") QTest::keyClick(alert, Qt::Key_Escape);
        if (way == "close") alert->close();
        QVERIFY(!model.errorMessage().has_value());
        QVERIFY(openAlerts(window).isEmpty());
    }

    void theModelClearingItsMessageClosesTheAlertAndAMessageBeforeTheWindowWaitsForIt() {
        AppModel model(launch());
        RootWindow window(model);
        model.setErrorMessage("Failed before the window showed.");
        QVERIFY(openAlerts(window).isEmpty());
        showAndWait(window);
        QCOMPARE(openAlerts(window).size(), 1);

        QSignalSpy cleared(&model, &AppModel::errorMessageChanged);
        model.setErrorMessage(std::nullopt);
        QVERIFY(openAlerts(window).isEmpty());
        QCOMPARE(cleared.count(), 1); // closing for the model did not write the model again
    }

    void theOnboardingOpensOnAFirstLaunchOnlyAndGetStartedRecordsIt() {
        {
            AppModel model(launch(false));
            RootWindow window(model);
            showAndWait(window);
            QDialog* sheet = onboarding(window);
            QVERIFY(sheet != nullptr && sheet->isVisible());
            QVERIFY(sheet->isModal());
            // Each point is read as one element: its title, then its text.
            const QList<QWidget*> points = sheet->findChildren<QWidget*>("onboarding.point");
            QCOMPARE(points.size(), 4);
            for (QWidget* point : points) {
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(point);
                QCOMPARE(spoken->childCount(), 0);
                QVERIFY2(spoken->text(QAccessible::Name).contains(QStringLiteral(", ")),
                         qPrintable(spoken->text(QAccessible::Name)));
            }
            // The header shows the application's icon at 64 points.
            auto* icon = sheet->findChild<QLabel*>("onboarding.icon");
            QVERIFY(icon != nullptr && icon->isVisible());
            QCOMPARE(icon->size(), QSize(64, 64));
            QVERIFY(!icon->pixmap().isNull());
            // Return runs "Get Started", the sheet's default button.
            QTest::keyClick(sheet, Qt::Key_Return);
            QTRY_VERIFY(onboarding(window) == nullptr);
            QVERIFY(StoredSettings::shared().onboarded());
        }
        AppModel model(launch(false));
        RootWindow window(model);
        showAndWait(window);
        QVERIFY(onboarding(window) == nullptr);
    }

    void closingTheOnboardingOtherwiseLeavesItForTheNextLaunch() {
        {
            AppModel model(launch(false));
            RootWindow window(model);
            showAndWait(window);
            QTest::keyClick(onboarding(window), Qt::Key_Escape);
            QTRY_VERIFY(onboarding(window) == nullptr);
            QVERIFY(!StoredSettings::shared().onboarded());
        }
        AppModel model(launch(false));
        RootWindow window(model);
        showAndWait(window);
        QVERIFY(onboarding(window) != nullptr);
    }

    void skippingTheOnboardingAtLaunchRecordsNothing() {
        AppModel model(launch(true));
        RootWindow window(model);
        showAndWait(window);
        QVERIFY(onboarding(window) == nullptr);
        QVERIFY(!StoredSettings::shared().onboarded());
        QVERIFY(!StoredSettings::shared().isStored(StoredSettings::Key::onboarded));
    }

    void theOnboardingOffersTheReadPermissionPageOnlyWithoutAccess() {
        AppModel model(launch(false));
        RootWindow window(model);
        showAndWait(window);
        auto* settings = onboarding(window)->findChild<QPushButton*>("onboarding.settings");
        QVERIFY(settings != nullptr);
        QCOMPARE(settings->isVisible(), !model.fullDiskAccess());
        // The link the button opens shows its page inside the application; the onboarding stays.
        QVERIFY(QDesktopServices::openUrl(
            QUrl(QString::fromStdString(Permissions::fullDiskAccessSettingsURL()))));
        QDialog* page = window.findChild<QDialog*>("readPermissions");
        QVERIFY(page != nullptr && page->isVisible());
        QVERIFY(onboarding(window)->isVisible());
    }

    void theLaunchHandlingRunsOncePerRunNotWhenTheWindowShowsAgain() {
        QTemporaryDir root(QDir::homePath() + "/launch-root-XXXXXX");
        QVERIFY(QDir(root.path()).mkpath("folder"));
        LaunchOptions options = launch(false);
        options.scanRoot = root.path().toStdString();
        AppModel model(options);
        RootWindow window(model);
        QSignalSpy phases(&model, &AppModel::scanPhaseChanged);
        showAndWait(window);
        // The scan starts behind the onboarding sheet; a folder this small may be done already.
        QVERIFY(model.scanPhase() != TaskPhase::idle());
        QVERIFY(onboarding(window) != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(model.scanPhase(), TaskPhase::done(), 30000);
        QTest::keyClick(onboarding(window), Qt::Key_Escape);
        QTRY_VERIFY(onboarding(window) == nullptr);
        const int changes = static_cast<int>(phases.count());

        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        window.showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(phases.count(), changes); // no second scan
        QCOMPARE(model.scanPhase(), TaskPhase::done());
        QVERIFY(onboarding(window) == nullptr); // and no second onboarding
    }

    void theLaunchWindowSizeKeepsTheTopLeftCorner() {
        LaunchOptions options = launch();
        options.windowSize = LaunchOptions::Size{1400, 900};
        AppModel model(options);
        RootWindow window(model);
        window.move(40, 30);
        showAndWait(window);
        const QPoint corner = window.pos();
        QTRY_COMPARE(window.size(), QSize(1400, 900));
        QCOMPARE(window.pos(), corner);
    }

    void withoutALaunchSizeTheWindowKeepsItsDefault() {
        AppModel model(launch());
        RootWindow window(model);
        const QSize initial = window.size();
        showAndWait(window);
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), initial);
    }
};

PELX_APP_TEST_MAIN(SheetsTest)
#include "SheetsTest.moc"
