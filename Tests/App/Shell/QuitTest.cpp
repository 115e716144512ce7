// Ending the program with nothing lost: a quit signal during a cleanup stops it after the item in
// hand, keeps its report and ends the program without asking; the quit question goes away once
// the cleanup it asked about has ended; Quit works whatever sheet is open. The cleanups run the
// real deletion engine into the sandbox's own Trash, held by a gate where a case needs one.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include "AppTestMain.h"
#include "Model/AppModel.h"
#include "Model/TestGate.h"
#include "Platform/QuitSignals.h"
#include "Shell/RootWindow.h"
#include "StorageAccounting/Measure.h"
#include "Support/InterferingTrasher.h"

using namespace pelx;

namespace {

constexpr int waitMs = 60'000;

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

/// A model whose cleanups move items to the sandbox Trash once `gate` lets each through, and its
/// main window, shown. The gate opens before they go, so a failed case leaves no run waiting.
struct GatedWindow {
    explicit GatedWindow(std::optional<std::string> history = std::nullopt) {
        LaunchOptions launch;
        launch.storePath = history.value_or("memory");
        launch.skipOnboarding = true;
        ModelServices services;
        services.trasher = [gate = gate](const std::string& home, const std::vector<VolumeInfo>& volumes) {
            return std::make_shared<test::InterferingTrasher>(ModelServices().trasher(home, volumes),
                                                              [gate] { gate->pass(); });
        };
        model = std::make_unique<AppModel>(launch, services);
        window = std::make_unique<RootWindow>(*model);
        window->show();
    }
    ~GatedWindow() { end(); }

    /// The program's end: the window, then the model, whose end waits for the cleanup.
    void end() {
        gate->open();
        window.reset();
        model.reset();
    }

    /// Confirms `items` as previewed and waits until the engine has reached the gate (a closed
    /// gate holds it at the first item).
    void startCleanup(const std::vector<CleanupItem>& items) {
        model->select(items);
        model->reviewBasket();
        model->confirm(*model->preview(), model->preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(gate->arrivals() >= 1, waitMs);
    }

    [[nodiscard]] QMessageBox* question() const {
        for (auto* open : window->findChildren<QMessageBox*>("quitQuestion"))
            if (open->isVisible()) return open;
        return nullptr;
    }

    std::shared_ptr<test::TestGate> gate = std::make_shared<test::TestGate>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RootWindow> window;
};

} // namespace

class QuitTest : public QObject {
    Q_OBJECT

private slots:
    void aQuitSignalDuringACleanupStopsItKeepsItsReportAndQuits_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    /// The signal is raised in this process, through the handler the program installs, while the
    /// engine holds its first item; the application's own loop runs until the program quits.
    void aQuitSignalDuringACleanupStopsItKeepsItsReportAndQuits() {
        QFETCH(int, signal);
        const std::vector<CleanupItem> items = threeItems(QTest::currentDataTag());
        const QTemporaryDir folder;
        const std::string history = folder.filePath("history.sqlite").toStdString();
        GatedWindow w(history);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::arrived, w.window.get(), &RootWindow::quitNow);
        w.startCleanup(items);

        bool timedOut = false;
        QTimer failsafe;
        failsafe.setSingleShot(true);
        connect(&failsafe, &QTimer::timeout, this, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        failsafe.start(waitMs);
        QCOMPARE(::raise(signal), 0);
        const int code = QApplication::exec();
        failsafe.stop();
        QVERIFY2(!timedOut, "the program did not quit");
        QCOMPARE(code, 0);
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

    /// Closing during a cleanup asks; when the cleanup ends meanwhile, the question goes, so it
    /// never lingers behind the results.
    void theQuitQuestionGoesWhenTheCleanupEnds() {
        const std::vector<CleanupItem> items = threeItems("asked");
        GatedWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.startCleanup(items);
        w.window->close();
        QVERIFY(w.question() != nullptr);
        w.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(w.model->showResults(), waitMs);
        QVERIFY(w.question() == nullptr);
        QVERIFY(w.window->isVisible());
        QCOMPARE(stillInPlace(items), 0);
    }

    void quitWorksWithAnySheetOpen_data() {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("results") << "results";
        QTest::newRow("preview") << "preview";
        QTest::newRow("alert") << "alert";
    }

    void quitWorksWithAnySheetOpen() {
        QFETCH(QString, sheet);
        const std::vector<CleanupItem> items = threeItems("sheet-" + sheet);
        GatedWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.gate->open();
        if (sheet == "results") {
            w.startCleanup(items);
            QTRY_VERIFY_WITH_TIMEOUT(w.model->showResults(), waitMs);
        } else if (sheet == "preview") {
            w.model->select(items);
            w.model->reviewBasket();
        } else {
            w.model->setErrorMessage("Something went wrong.");
        }
        QWidget* open = nullptr;
        QTRY_VERIFY((open = QApplication::activeModalWidget()) != nullptr && open->isVisible());
        QTest::keyClick(open, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.window->isVisible());
    }
};

PELX_APP_TEST_MAIN(QuitTest)
#include "QuitTest.moc"
