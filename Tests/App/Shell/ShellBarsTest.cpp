// The main window's bars and commands against a real model (history in memory, sandbox home)
// and real scans of generated folders: the scan status bar through a scan paused, resumed,
// cancelled and failed; the selection bar and the selection commands following the cleanup
// selection; the toolbar's Rescan and subtitle; the sidebar's badges and footer; the settings
// command.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestMain.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/TextLine.h"
#include "Model/AppModel.h"
#include "Model/ModelServices.h"
#include "Model/TestGate.h"
#include "Shell/RootWindow.h"
#include "Shell/SidebarFooter.h"
#include "Shell/SidebarRow.h"
#include "StorageAccounting/ByteFormat.h"

using namespace pelx;

namespace {

// Drives the shell from both ends: a case changes the model and reads the widgets, or clicks a
// widget and reads the model. Each case builds a Window, which owns one model and the main window
// over it, and takes what is on screen through button() and texts(). Effects that happen inside
// the call are checked at once with QVERIFY or QCOMPARE, while those that need the event loop or a
// background task are polled with the QTRY macros. This constant caps the polls on scans and
// searches; a poll ends as soon as its condition holds, so a large value costs time only on
// failure.
constexpr int waitMs = 20'000;

LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    launch.skipOnboarding = true; // the first-run sheet would take the window's keyboard
    return launch;
}

/// A folder of a few files in the sandbox's temporary folder.
QString writeTree(const QTemporaryDir& folder) {
    const QString root = folder.path() + "/tree";
    QDir().mkpath(root + "/sub");
    for (const QString& name : {QString("/a.bin"), QString("/sub/b.bin"), QString("/other.txt")}) {
        QFile file(root + name);
        if (!file.open(QIODevice::WriteOnly)) return {};
        // The three files hold the same 4096 bytes on purpose: the badge case needs them to form a
        // single duplicate group, and to be small enough for the default minimum size to leave
        // them out.
        file.write(QByteArray(4096, 'x'));
    }
    return root;
}

// Finds a button by its exact text and skips hidden ones, so a null result also means "not shown
// at the moment". isVisibleTo() asks about visibility relative to the parent, so the answer does
// not depend on the parent being on screen. Callers that click the result directly rely on the
// button being there.
QPushButton* button(const QWidget& parent, const QString& text) {
    for (QPushButton* candidate : parent.findChildren<QPushButton*>())
        if (candidate->text() == text && candidate->isVisibleTo(&parent)) return candidate;
    return nullptr;
}

/// What a person reads in a bar: its visible labels and lines, in order.
QStringList texts(const QWidget& bar) {
    QStringList result;
    // The order is that of the object tree, not of positions on screen; cases that use first() or
    // value(1) depend on the order in which the bar holds its children. Buttons are neither labels
    // nor lines, so their texts are left out.
    for (QWidget* child : bar.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&bar)) continue;
        if (auto* label = qobject_cast<QLabel*>(child)) result << label->text();
        if (auto* line = qobject_cast<TextLine*>(child)) result << line->text();
    }
    return result;
}

// Describes an item without creating a file. Allocated and logical size are equal, so an expected
// text does not depend on which of the two a bar adds up.
CleanupItem item(const std::string& path, int64_t allocated) {
    CleanupItem result;
    result.path = path;
    result.measurement.allocated = allocated;
    result.measurement.logical = allocated;
    result.measurement.files = 1;
    return result;
}

} // namespace

class ShellBarsTest : public QObject {
    Q_OBJECT

    struct Window {
        // The order of these members matters: the window takes a reference to the model, and the
        // two bars are looked up in the window. Destruction runs the other way, so the window goes
        // while its model still exists.
        AppModel model;
        RootWindow window{model};
        // Dereferenced without a check, so RootWindow's constructor has to create both bars under
        // these object names, even while they are hidden.
        QWidget& statusBar = *window.findChild<QWidget*>("scanStatusBar");
        QWidget& selectionBar = *window.findChild<QWidget*>("selectionBar");
        explicit Window(ModelServices services = {}) : model(memoryStore(), std::move(services)) {
            // show() does not wait for the window to become active; cases that send shortcuts wait
            // for that themselves.
            window.show();
        }
    };

    // Returns on any phase that is not running, a failed one included, so the caller checks the
    // outcome. It relies on startScan() having set the running phase before it returns; otherwise
    // the wait would end at once.
    static void scanAndWait(AppModel& model, const QString& path) {
        model.startScan(path.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(!model.scanPhase().isRunning(), waitMs);
    }

private slots:
    void theStatusBarFollowsAScanPausedResumedAndFinished() {
        QTemporaryDir folder;
        const QString root = writeTree(folder);
        Window w;
        QVERIFY(!w.statusBar.isVisible());
        w.model.startScan(root.toStdString());
        // Until the event loop runs, the model's phase stays running whatever the scanner did.
        QVERIFY(w.statusBar.isVisible());
        QCOMPARE(texts(w.statusBar).first(), QStringLiteral("Scanning…"));
        // click() runs the connected slots before it returns, so the flag and the text are checked
        // without a wait.
        button(w.statusBar, "Pause")->click();
        QVERIFY(w.model.scanPaused());
        QCOMPARE(texts(w.statusBar).first(), QStringLiteral("Scan paused"));
        QVERIFY(button(w.statusBar, "Pause") == nullptr);
        // The scan has to be resumed here: one still held could not reach the end awaited below.
        button(w.statusBar, "Resume")->click();
        QVERIFY(!w.model.scanPaused());
        QCOMPARE(texts(w.statusBar).first(), QStringLiteral("Scanning…"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.scanPhase().isRunning(), waitMs);
        // The wait above also ends on a failure, so the phase itself is compared.
        QCOMPARE(w.model.scanPhase(), TaskPhase::done());
        QVERIFY(!w.statusBar.isVisible());
    }

    // Three small files may be scanned before any counter is shown, so the first wait accepts
    // either a finished scan or a counters line. value(1) gives an empty string when the bar has
    // no second text, where an index would be out of range.
    void theCountersLineShowsTheModelsProgress() {
        Window w;
        QTemporaryDir folder;
        w.model.startScan(writeTree(folder).toStdString());
        // The counters line shows the latest copy of the scanner's progress, whatever it is.
        QTRY_VERIFY_WITH_TIMEOUT(
            !w.model.scanPhase().isRunning() || texts(w.statusBar).value(1).contains(" files · "), waitMs);
        // The folder is declared after the window and so is removed first; the scan has to be over
        // before that happens.
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.scanPhase().isRunning(), waitMs);
    }

    void cancelStopsTheScanAndASecondPressIsHarmless() {
        QTemporaryDir folder;
        Window w;
        w.model.startScan(writeTree(folder).toStdString());
        button(w.statusBar, "Pause")->click(); // held, so Cancel meets a scan still walking
        // Looked up once by object name and kept, because button() would no longer find it after
        // the bar hides, and the last click below needs it then.
        QPushButton* cancel = w.statusBar.findChild<QPushButton*>("scan.cancel");
        QVERIFY(cancel != nullptr);
        cancel->click();
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.scanPhase().isRunning(), waitMs);
        // The model lets go of its scanner when the scan ends, which makes the next click one
        // without a target.
        QVERIFY(!w.model.scanner());
        QVERIFY(!w.statusBar.isVisible());
        cancel->click(); // no scanner any more: nothing happens
        QVERIFY(w.model.scanPhase().kind() != TaskPhase::Kind::failed);
    }

    void aFailedScanShowsItsMessageAndDismissReturnsToTheEarlierState_data() {
        QTest::addColumn<bool>("earlierScan");
        QTest::newRow("no earlier scan: back to idle") << false;
        QTest::newRow("an earlier scan: back to done") << true;
    }
    void aFailedScanShowsItsMessageAndDismissReturnsToTheEarlierState() {
        QFETCH(bool, earlierScan);
        // What Dismiss returns to depends on whether a result is still held: with an earlier scan
        // the phase is done again, without one it is idle.
        const TaskPhase afterDismiss = earlierScan ? TaskPhase::done() : TaskPhase::idle();
        QTemporaryDir folder;
        Window w;
        if (earlierScan) scanAndWait(w.model, writeTree(folder));
        // Taken before the failing scan, so that the tree can be compared afterwards. The
        // comparison is of shared pointers: the very same tree must survive, not an equal one.
        const std::optional<ScanResult> earlier = w.model.scan();
        // The path lies in the home folder, so the expected message shows it shortened to
        // "~/missing".
        scanAndWait(w.model, QDir::homePath() + "/missing");
        QCOMPARE(w.model.scanPhase(), TaskPhase::failed("~/missing does not exist."));
        QVERIFY(w.statusBar.isVisible());
        // A widget added to a shown layout appears with the next turn of the event loop.
        QTRY_VERIFY(texts(w.statusBar).contains("~/missing does not exist."));
        // Cancel may be hidden itself or through a parent inside the bar; either will do.
        QVERIFY(w.statusBar.findChild<QPushButton*>("scan.cancel")->isHidden() ||
                !w.statusBar.findChild<QPushButton*>("scan.cancel")->isVisibleTo(&w.statusBar));
        button(w.statusBar, "Dismiss")->click();
        QCOMPARE(w.model.scanPhase(), afterDismiss);
        QVERIFY(!w.statusBar.isVisible());
        QCOMPARE(w.model.scan().has_value(), earlierScan);
        if (earlierScan) QCOMPARE(w.model.scan()->tree, earlier->tree);
    }

    void theSelectionBarSumsUpThePlanOfTheSelection() {
        Window w;
        // Marked as a folder so that it can contain the second item. Counted separately the two
        // would give 2 items and 4 MB; the plan expected here has 1 item and 3 MB.
        CleanupItem folder = item("/data/folder", 3'000'000);
        folder.measurement.isDirectory = true;
        QVERIFY(!w.selectionBar.isVisible());
        // A folder and a file inside it count once; the plan's size is the folder's.
        w.model.setBasket(
            {{"/data/folder", folder}, {"/data/folder/file", item("/data/folder/file", 1'000'000)}});
        QTRY_VERIFY(w.selectionBar.isVisible());
        QCOMPARE(texts(w.selectionBar),
                 (QStringList{"1 item selected for cleanup", "3 MB on disk · estimated recoverable 3 MB"}));
        // setBasket() replaces the whole selection. These two paths lie side by side, neither
        // inside the other, so both count.
        w.model.setBasket({{"/data/a", item("/data/a", 1'000'000)}, {"/data/b", item("/data/b", 2'000'000)}});
        QTRY_COMPARE(texts(w.selectionBar).first(), QStringLiteral("2 items selected for cleanup"));
        w.model.removeFromBasket("/data/a");
        w.model.removeFromBasket("/data/b");
        QTRY_VERIFY(!w.selectionBar.isVisible());
        w.model.setBasket({{"/data/a", item("/data/a", 1'000'000)}});
        QTRY_VERIFY(w.selectionBar.isVisible());
        button(w.selectionBar, "Clear")->click();
        // The basket is empty as soon as the click returns, but the bar may hide only on a later
        // turn of the event loop, hence the poll after it.
        QVERIFY(w.model.basket().empty());
        QTRY_VERIFY(!w.selectionBar.isVisible());
    }

    void bothBarsShowAtOnceAroundTheScreen() {
        QTemporaryDir folder;
        // The scan waits at its first folder until the bars have been looked at, so it cannot
        // end (and its bar go) while the selection bar is still coming.
        auto gate = std::make_shared<test::TestGate>();
        ModelServices services;
        // The lambda holds its own share of the gate, so the gate lives as long as the scan can
        // still call it.
        services.scanSeams.folderTaken = [gate](const std::string&) { gate->pass(); };
        Window w(services);
        // Declared after the window, so it runs before the window is destroyed. A failed check
        // returns from the case early, and without this the scan would still be held at the gate
        // while its model is torn down.
        const auto release = qScopeGuard([&] { gate->open(); });
        w.model.setBasket({{"/data/a", item("/data/a", 1'000'000)}});
        w.model.startScan(writeTree(folder).toStdString());
        QTRY_VERIFY(w.selectionBar.isVisible());
        QVERIFY(w.statusBar.isVisible());
        QWidget* screen = w.window.findChild<QWidget*>("screen.overview");
        // QRect::bottom() is the last row inside the rectangle, y + height - 1. A bar at y 0 with
        // height 40 ends at 39, so a screen starting at 40 passes.
        QVERIFY(w.statusBar.geometry().bottom() <= screen->geometry().top());
        QVERIFY(w.selectionBar.geometry().top() >= screen->geometry().bottom());
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.scanPhase().isRunning(), waitMs);
    }

    void theSelectionCommandsFollowTheSelection() {
        Window w;
        // Qt delivers shortcuts only in the active window, so the keys sent below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QAction* review = w.window.reviewAction();
        QAction* clear = w.window.clearAction();
        QCOMPARE(review->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        QCOMPARE(clear->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace));
        QVERIFY(!review->isEnabled());
        QVERIFY(!clear->isEnabled());
        w.model.setBasket({{"/data/a", item("/data/a", 1'000'000)}});
        // The commands follow the basket at once, while the bar is given time to appear.
        QVERIFY(review->isEnabled());
        QVERIFY(clear->isEnabled());
        QTRY_VERIFY(w.selectionBar.isVisible());
        QVERIFY(w.selectionBar.findChild<QPushButton*>("selection.review")->isEnabled());

        // Each shortcut is declared once, so the keys reach the commands.
        QTest::keyClick(&w.window, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(w.model.preview().has_value());
        // The review sheet takes the window's keyboard; leave it as Cancel does.
        w.model.cancelPreview(*w.model.preview());
        // While a modal sheet is open the main window's shortcuts are blocked, so the next key has
        // to wait until it is gone.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QTest::keyClick(&w.window, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.model.basket().empty());
        QVERIFY(!review->isEnabled());
        QVERIFY(!clear->isEnabled());
        // Being enabled does not depend on being visible, so this holds whether or not the bar has
        // hidden yet.
        QVERIFY(!w.selectionBar.findChild<QPushButton*>("selection.review")->isEnabled());
    }

    void theReviewButtonOpensTheReview() {
        Window w;
        w.model.setBasket({{"/data/a", item("/data/a", 1'000'000)}});
        QTRY_VERIFY(w.selectionBar.isVisible());
        w.selectionBar.findChild<QPushButton*>("selection.review")->click();
        // The button ends in the same state as Ctrl+Return does: a preview in the model.
        QVERIFY(w.model.preview().has_value());
    }

    void rescanAndTheSubtitleFollowTheScan() {
        QTemporaryDir folder;
        const QString root = writeTree(folder);
        Window w;
        auto* subtitle = w.window.findChild<QLabel*>("toolbar.subtitle");
        QCOMPARE(subtitle->text(), QStringLiteral("No scan yet"));
        QAction* rescan = w.window.rescanAction();
        QVERIFY(rescan->isEnabled());
        // Without a scan, Rescan scans the home folder (the sandbox's, nearly empty).
        rescan->trigger();
        // Rescan is disabled from the moment a scan starts until it ends, so waiting for it to be
        // enabled is waiting for the scan.
        QVERIFY(!rescan->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(rescan->isEnabled(), waitMs);
        QCOMPARE(w.model.scan()->tree->rootPath(), w.model.home());

        scanAndWait(w.model, root);
        const ScanTree& tree = *w.model.scan()->tree;
        // Node 0 is the root of the tree, and its allocated size is the figure shown for the whole
        // scan.
        QCOMPARE(subtitle->text(), QString::fromStdString(root.toStdString()) + " · " +
                                       QString::fromStdString(ByteFormat::string(tree[0].allocatedSize)) +
                                       " on disk");
        // Keeps the old tree alive through the rescan. Otherwise a new tree could be placed at the
        // same address, and the pointer comparison below would prove nothing; the reference taken
        // above would dangle as well.
        const std::shared_ptr<ScanTree> first = w.model.scan()->tree;
        rescan->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(rescan->isEnabled(), waitMs);
        QVERIFY(w.model.scan()->tree != first);
        // Once there is a result, Rescan repeats its root and no longer falls back to the home
        // folder.
        QCOMPARE(w.model.scan()->tree->rootPath(), root.toStdString());
        // A failed scan leaves Rescan enabled.
        scanAndWait(w.model, folder.path() + "/missing");
        QVERIFY(rescan->isEnabled());
    }

    void theSubtitleAbbreviatesTheHomeFolder() {
        const QString root = QDir::homePath() + "/scanned";
        QDir().mkpath(root);
        Window w;
        scanAndWait(w.model, root);
        // Only the start is compared, as the size of an empty folder depends on the file system.
        QVERIFY(w.window.findChild<QLabel*>("toolbar.subtitle")->text().startsWith("~/scanned · "));
    }

    void theBadgesCountTheGroupsOfAResult() {
        Window w;
        auto* duplicates = w.window.findChild<SidebarRow*>("sidebar.duplicates");
        auto* similar = w.window.findChild<SidebarRow*>("sidebar.similar");
        // An empty badge means that no search has run, which is different from the "0" of a search
        // without results.
        QCOMPARE(duplicates->badge(), QString());
        QCOMPARE(similar->badge(), QString());
        // A search that found nothing still shows "0" (the files are under 1 MB).
        QTemporaryDir folder;
        scanAndWait(w.model, writeTree(folder));
        w.model.findDuplicates();
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.duplicatePhase().isRunning(), waitMs);
        QCOMPARE(duplicates->badge(), QStringLiteral("0"));
        // With no minimum size the three identical files are found. They form one group, so the
        // badge reads "1" and not "3": it counts groups, not files.
        w.model.setDuplicateMinimumMB(0);
        w.model.findDuplicates();
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.duplicatePhase().isRunning(), waitMs);
        QCOMPARE(duplicates->badge(), QString::number(w.model.duplicates()->groups.size()));
        QCOMPARE(duplicates->badge(), QStringLiteral("1"));
        QCOMPARE(similar->badge(), QString());

        // Assistive technology reads the row's title, its badge, and whether it is selected.
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(duplicates);
        QCOMPARE(row->role(), QAccessible::ListItem);
        // The badge is not part of the name; it is reported as the value, so the name stays the
        // same when a count changes.
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Duplicates"));
        QCOMPARE(row->text(QAccessible::Value), QStringLiteral("1"));
        QVERIFY(!row->state().selected);
        w.model.setSection(AppSection::duplicates);
        QVERIFY(row->state().selected);
    }

    void theFooterBarWarnsBelowTenPercentFree_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("colour");
        // The fraction is the used share: (100 - 9) / 100 = 0.91. The limit is strict, so 9% free
        // takes the review colour while exactly 10% free, in the next row, keeps the accent.
        QTest::newRow("9% free") << qint64{100} << qint64{9} << 0.91 << int(Token::review);
        QTest::newRow("10% free") << qint64{100} << qint64{10} << 0.9 << int(Token::accent);
        QTest::newRow("half free") << qint64{1000} << qint64{500} << 0.5 << int(Token::accent);
        // A total of zero leaves nothing to divide by; the expected result is a full bar in the
        // review colour.
        QTest::newRow("no capacity") << qint64{0} << qint64{0} << 1.0 << int(Token::review);
    }
    void theFooterBarWarnsBelowTenPercentFree() {
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        QFETCH(double, fraction);
        QFETCH(int, colour);
        VolumeInfo volume;
        volume.total = total;
        volume.available = available;
        const SidebarFooter::Usage usage = SidebarFooter::usage(volume);
        // Compared with a tolerance because values such as 0.91 have no exact binary form.
        QVERIFY(qAbs(usage.fraction - fraction) < 1e-9);
        QCOMPARE(int(usage.colour), colour);
    }

    void theFooterShowsTheStartupVolumeAsOneElement() {
        Window w;
        auto* footer = w.window.findChild<SidebarFooter*>("sidebar.footer");
        const std::optional<VolumeInfo> volume = w.model.startupVolume();
        QCOMPARE(footer->isVisible(), volume.has_value());
        // Without a volume there is no text to compare; the hidden footer has already been checked
        // above.
        if (!volume) QSKIP("this machine lists no startup volume");
        const QString free = QString::fromStdString(ByteFormat::string(volume->available));
        const QString total = QString::fromStdString(ByteFormat::string(volume->total));
        QVERIFY(texts(*footer).contains(free + " free of " + total));
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(footer);
        // No children means that a screen reader meets one element and does not read the labels
        // inside separately; the name therefore has to carry the volume's name and both sizes.
        QCOMPARE(element->childCount(), 0);
        QCOMPARE(element->text(QAccessible::Name),
                 QString::fromStdString(volume->name) + ": " + free + " free of " + total);
    }

    void ctrlCommaOpensTheSettingsWindow() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QTest::keyClick(&w.window, Qt::Key_Comma, Qt::ControlModifier);
        QWidget* settings = nullptr;
        // Searched among the application's top-level widgets because the settings window has no
        // parent, so findChild() on the main window would not reach it.
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->objectName() == "settings") settings = candidate;
        QVERIFY(settings != nullptr);
        QVERIFY(settings->isVisible());
        QCOMPARE(settings->size(), QSize(640, 430));
        // Its own window: closing the main window's sheets never blocks it.
        QCOMPARE(settings->parentWidget(), nullptr);
    }

    /// File > Quit (Ctrl+Q) closes the main window, which ends the program; the settings window
    /// closes on Escape and on Ctrl+W, and goes with the main window.
    void quitAndTheSettingsWindowsKeys() {
        Window w;
        QCOMPARE(w.window.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Returns only a visible settings window, so one that was closed earlier and still exists
        // is not taken for a newly opened one.
        const auto openSettings = [&w]() -> QWidget* {
            QTest::keyClick(&w.window, Qt::Key_Comma, Qt::ControlModifier);
            for (QWidget* candidate : QApplication::topLevelWidgets())
                if (candidate->objectName() == "settings" && candidate->isVisible()) return candidate;
            return nullptr;
        };
        // The first key is wrapped explicitly because a braced list in a range-for needs a single
        // type, and Qt::CTRL | Qt::Key_W is already a QKeyCombination.
        for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
            QWidget* settings = openSettings();
            QVERIFY(settings != nullptr);
            QVERIFY(QTest::qWaitForWindowActive(settings));
            QTest::keyClick(settings, key.key(), key.keyboardModifiers());
            QVERIFY(!settings->isVisible());
            // The settings window had the activation, and the next Ctrl+Comma goes to the main
            // window, which must be active again to receive it.
            w.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w.window));
        }
        // Opened once more and left open, so that Quit can be seen to close both windows.
        QWidget* settings = openSettings();
        QVERIFY(settings != nullptr);
        w.window.quitAction()->trigger();
        QVERIFY(!w.window.isVisible());
        QVERIFY(!settings->isVisible());
    }

    void theDetailColumnStandsOnTheCanvasColour() {
        Window w;
        // A plain child widget paints its palette's window colour only when it fills its own
        // background, so the flag is checked together with the colour.
        auto* detail = w.window.findChild<QWidget*>("detail");
        for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
            // The scheme belongs to the whole application, not to this window, so it stays set
            // after the case ends; the loop leaves it light.
            Appearance::shared().setScheme(scheme);
            QVERIFY(detail->autoFillBackground());
            // The application's palette reaches the widgets with the next turn of the event loop.
            QTRY_COMPARE(detail->palette().color(QPalette::Window), Tokens::color(Token::canvas, scheme));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated .moc has to be included
// here, after the full class definition.
PELX_APP_TEST_MAIN(ShellBarsTest)
#include "ShellBarsTest.moc"
