// Ending the program with nothing lost: a quit signal during a cleanup stops it after the item in
// hand, keeps its report and ends the program without asking; Quit during a cleanup asks, and
// once the cleanup it asked about has ended the question goes and the program quits; Quit ends
// the program from every window. Each case runs the program as `main` builds it; the cleanups
// run the real deletion engine into the sandbox's own Trash, held by a gate where a case needs one.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>

#include "AppTestMain.h"
#include "Model/AppModel.h"
#include "Model/TestGate.h"
#include "Shell/Program.h"
#include "Shell/QuickLookPanel.h"
#include "StorageAccounting/Measure.h"
#include "Support/InterferingTrasher.h"

using namespace pelx;

namespace {

constexpr int waitMs = 60'000;

/// Exit codes of the program's loop when a case ends it itself: Quit left the main window open;
/// the program ran on past a Quit that asked.
constexpr int quitDidNothing = 2;
constexpr int keptRunning = 3;

/// Set while a keypress must not end the process: an exit there would end the run without a
/// failure, the rest of the cases unrun.
bool pressMustNotExit = false;

/// Three files of the sandbox home in a folder of their own, as cleanup items.
std::vector<CleanupItem> threeItems(const QString& folderName) {
    const QString folder = QDir::homePath() + "/" + folderName;
    QDir().mkpath(folder);
    std::vector<CleanupItem> items;
    for (int i = 0; i < 3; ++i) {
        const QString path = folder + QStringLiteral("/item-%1.bin").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        file.write(QByteArray(4096 * (i + 1), 'x'));
        file.close();
        CleanupItem item;
        item.path = path.toStdString();
        item.category = CleanupCategory::largeFile;
        item.risk = Risk::review;
        item.reason = "Selected for this test.";
        item.consequence = "The item goes to the Trash.";
        item.measurement = Measure::item(item.path).value();
        items.push_back(item);
    }
    return items;
}

int stillInPlace(const std::vector<CleanupItem>& items) {
    return static_cast<int>(std::ranges::count_if(
        items, [](const CleanupItem& item) { return QFile::exists(QString::fromStdString(item.path)); }));
}

/// The program as `main` builds it, with a model whose cleanups move items to the sandbox Trash
/// once `gate` lets each through, and its main window, shown. The gate opens before they go, so
/// a failed case leaves no run waiting.
struct GatedWindow {
    explicit GatedWindow(std::optional<std::string> history = std::nullopt) {
        LaunchOptions launch;
        launch.storePath = history.value_or("memory");
        launch.skipOnboarding = true;
        ModelServices services;
        services.trasher = [gate = gate](const std::string& home,
                                         const std::optional<VolumeSources>& volumes) {
            return std::make_shared<test::InterferingTrasher>(ModelServices().trasher(home, volumes),
                                                              [gate] { gate->pass(); });
        };
        program = std::make_unique<Program>(launch, services);
        model = &program->scene.model;
        window = &program->scene.window;
        window->show();
    }
    ~GatedWindow() { end(); }

    /// The program's end: the window, then the model, whose end waits for the cleanup.
    void end() {
        gate->open();
        program.reset();
    }

    /// Confirms `items` as previewed and waits until the engine has reached the gate (a closed
    /// gate holds it at the first item).
    void startCleanup(const std::vector<CleanupItem>& items) {
        model->select(items);
        model->reviewBasket();
        model->confirm(*model->preview(), model->preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(gate->arrivals() >= 1, waitMs);
    }

    /// Opens `section` and clicks its button `name` once it shows.
    void clickIn(AppSection section, const char* name) const {
        model->setSection(section);
        QAbstractButton* button = nullptr;
        QTRY_VERIFY((button = window->findChild<QAbstractButton*>(name)) != nullptr && button->isVisible());
        button->click();
    }

    [[nodiscard]] QMessageBox* question() const {
        for (auto* open : window->findChildren<QMessageBox*>("quitQuestion"))
            if (open->isVisible()) return open;
        return nullptr;
    }

    /// Runs the program until it quits: its exit code, or nothing when it still ran after
    /// `waitMs` (then its loop is ended).
    [[nodiscard]] std::optional<int> runUntilItQuits() const {
        bool timedOut = false;
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        failsafe.start(waitMs);
        const int code = program->run();
        return timedOut ? std::nullopt : std::optional(code);
    }

    std::shared_ptr<test::TestGate> gate = std::make_shared<test::TestGate>();
    std::unique_ptr<Program> program;
    AppModel* model = nullptr;
    RootWindow* window = nullptr;
};

/// A stored run of one item moved to the Trash, for the history's list.
DeletionReport storedRun(const CleanupItem& item) {
    DeletionReport report;
    report.id = DeletionReport::newId();
    report.started =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    report.finished = report.started;
    DeletionRecord record;
    record.path = item.path;
    record.status = DeletionStatus::movedToTrash;
    record.allocatedSize = item.measurement.allocated;
    report.records.push_back(record);
    return report;
}

} // namespace

class QuitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        std::atexit([] {
            if (pressMustNotExit) std::_Exit(EXIT_FAILURE);
        });
    }

    void aQuitSignalDuringACleanupStopsItKeepsItsReportAndQuits_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    /// The signal is raised in this process, through the handler and the connection the program
    /// makes, while the engine holds its first item; the program runs until it quits.
    void aQuitSignalDuringACleanupStopsItKeepsItsReportAndQuits() {
        QFETCH(int, signal);
        const std::vector<CleanupItem> items = threeItems(QTest::currentDataTag());
        const QTemporaryDir folder;
        const std::string history = folder.filePath("history.sqlite").toStdString();
        GatedWindow w(history);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        w.startCleanup(items);

        QCOMPARE(::raise(signal), 0);
        const std::optional<int> code = w.runUntilItQuits();
        QVERIFY2(code, "the program did not quit");
        QCOMPARE(*code, 0);
        QVERIFY(!w.window->isVisible());
        QVERIFY2(w.window->findChildren<QMessageBox*>("quitQuestion").isEmpty(), "a quit signal asked");
        w.end();

        HistoryStore stored(history);
        const std::vector<DeletionReport> reports = stored.operations(5);
        QCOMPARE(reports.size(), size_t{1});
        QVERIFY(reports.front().cancelled);
        QCOMPARE(reports.front().count(DeletionStatus::movedToTrash), 1);
        QCOMPARE(reports.front().count(DeletionStatus::skipped), 2);
        QCOMPARE(stillInPlace(items), 2);
    }

    /// Closing during a cleanup asks; when the cleanup ends while the question is open, the Quit
    /// stands: the question goes and the program quits with the run's report kept.
    void aQuitAskedStandsWhenTheCleanupEnds() {
        const std::vector<CleanupItem> items = threeItems("asked");
        const QTemporaryDir folder;
        const std::string history = folder.filePath("history.sqlite").toStdString();
        GatedWindow w(history);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        w.startCleanup(items);
        w.window->close();
        QVERIFY(w.question() != nullptr);
        QVERIFY(w.window->isVisible());
        w.gate->open();
        const std::optional<int> code = w.runUntilItQuits();
        QVERIFY2(code, "the program stayed open after the cleanup ended");
        QCOMPARE(*code, 0);
        QVERIFY(w.question() == nullptr);
        QVERIFY(!w.window->isVisible());
        w.end();

        HistoryStore stored(history);
        const std::vector<DeletionReport> reports = stored.operations(5);
        QCOMPARE(reports.size(), size_t{1});
        QVERIFY(!reports.front().cancelled);
        QCOMPARE(reports.front().count(DeletionStatus::movedToTrash), 3);
        QCOMPARE(stillInPlace(items), 0);
    }

    /// Quit during a cleanup asks, as closing the window does; kept cleaning, the program runs on
    /// and the cleanup ends.
    void quitDuringACleanupAsks() {
        const std::vector<CleanupItem> items = threeItems("quit-asks");
        GatedWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        w.startCleanup(items);
        // The preview sheet was the active window: Quit is pressed in the main window.
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        bool asked = false;
        QTimer::singleShot(0, w.window, [&] {
            pressMustNotExit = true;
            QTest::keyClick(w.window, Qt::Key_Q, Qt::ControlModifier);
            pressMustNotExit = false;
            QMessageBox* question = w.question();
            asked = question != nullptr && w.window->isVisible() && w.model->cleaning();
            if (question) question->findChild<QPushButton*>("quitQuestion.keep")->click();
            QCoreApplication::exit(keptRunning);
        });
        const std::optional<int> code = w.runUntilItQuits();
        QVERIFY2(asked, "Quit during a cleanup did not ask");
        QCOMPARE(code, std::optional(keptRunning));
        QVERIFY(w.question() == nullptr);
        QVERIFY(w.window->isVisible());
        w.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(w.model->showResults(), waitMs);
        QCOMPARE(stillInPlace(items), 0);
    }

    void quitEndsTheProgramFromEveryWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name"); ///< the window's objectName, where it has one
        QTest::newRow("results") << "results"
                                 << "";
        QTest::newRow("preview") << "preview"
                                 << "";
        QTest::newRow("alert") << "alert"
                               << "";
        QTest::newRow("history details") << "history details"
                                         << "history.results";
        QTest::newRow("settings") << "settings"
                                  << "settings";
        QTest::newRow("quick look") << "quick look"
                                    << "quickLook";
        QTest::newRow("folder chooser") << "folder chooser"
                                        << "";
        QTest::newRow("action editor") << "action editor"
                                       << "editor";
        QTest::newRow("watch-folder chooser") << "watch-folder chooser"
                                              << "history.folderChooser";
        QTest::newRow("erase confirmation") << "erase confirmation"
                                            << "settings.eraseConfirmation";
    }

    /// Ctrl+Q pressed in the window named, once it is the active one, ends the program: its loop
    /// returns, whatever window stays open. Quit acts at once, so a press that leaves the main
    /// window open has failed, and ends the row there.
    void quitEndsTheProgramFromEveryWindow() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        const std::vector<CleanupItem> items =
            threeItems("window-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        GatedWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        w.gate->open();
        if (window == "results") {
            w.startCleanup(items);
            QTRY_VERIFY_WITH_TIMEOUT(w.model->showResults(), waitMs);
        } else if (window == "preview") {
            w.model->select(items);
            w.model->reviewBasket();
        } else if (window == "alert") {
            w.model->setErrorMessage("Something went wrong.");
        } else if (window == "history details") {
            w.model->setOperations({storedRun(items.front())});
            w.clickIn(AppSection::history, "history.details");
        } else if (window == "settings") {
            QTest::keyClick(w.window, Qt::Key_Comma, Qt::ControlModifier);
        } else if (window == "quick look") {
            QuickLookPanel::shared().showPaths({items.front().path});
        } else if (window == "action editor") {
            w.clickIn(AppSection::actions, "actions.new");
        } else if (window == "watch-folder chooser") {
            w.clickIn(AppSection::history, "history.addFolder");
        } else if (window == "erase confirmation") {
            QTest::keyClick(w.window, Qt::Key_Comma, Qt::ControlModifier);
            QWidget* settings = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "settings" && top->isVisible()) settings = top;
            QVERIFY(settings != nullptr);
            settings->findChild<QAbstractButton*>("settings.eraseHistory")->click();
        } else if (window == "folder chooser") {
            // The chooser runs a loop of its own, so it is opened from the program's.
            QTimer::singleShot(
                0, w.window, [&w] { w.window->findChild<QAbstractButton*>("toolbar.scanFolder")->click(); });
        }
        if (QTest::currentTestFailed()) return;

        std::optional<QString> pressedIn;
        bool pressedInChooser = false;
        QTimer press;
        press.setInterval(20);
        connect(&press, &QTimer::timeout, this, [&] {
            QWidget* active = QApplication::activeWindow();
            // A window that opens another (the settings) is active for a while first.
            if (!active || active == w.window || (!name.isEmpty() && active->objectName() != name)) return;
            press.stop();
            pressedIn = active->objectName();
            pressedInChooser = qobject_cast<QFileDialog*>(active) != nullptr;
            pressMustNotExit = true;
            QTest::keyClick(active, Qt::Key_Q, Qt::ControlModifier);
            pressMustNotExit = false;
            if (w.window->isVisible()) QCoreApplication::exit(quitDidNothing);
        });
        press.start();
        const std::optional<int> code = w.runUntilItQuits();
        QVERIFY2(pressedIn, qPrintable("the " + window + " never became the active window"));
        QVERIFY2(code != quitDidNothing, qPrintable("Quit in the " + window + " left the main window open"));
        QVERIFY2(code, qPrintable("Quit in the " + window + " did not end the program"));
        QCOMPARE(*code, 0);
        if (!name.isEmpty()) QCOMPARE(*pressedIn, name);
        QCOMPARE(pressedInChooser, window.endsWith("chooser"));
        QVERIFY(!w.window->isVisible());
    }
};

PELX_APP_TEST_MAIN(QuitTest)
#include "QuitTest.moc"
