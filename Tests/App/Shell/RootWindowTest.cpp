// The main window against a real model (history in memory, sandbox home): the sidebar lists the
// thirteen sections in their groups and follows the model's section, and the section commands
// switch it.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QTest>

#include "AppTestMain.h"
#include "Features/StorageMap/StorageMapScreen.h"
#include "Model/AppModel.h"
#include "Shell/RootWindow.h"

using namespace pelx;

// Each test builds its own AppModel and then a RootWindow over it, so the window is destroyed
// before the model it was given. The tests find widgets by object name and check that the model's
// section, the checked sidebar row and the window title agree, whether the change starts from a
// key, a click or the model itself.
class RootWindowTest : public QObject {
    Q_OBJECT

    static LaunchOptions memoryStore() {
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.skipOnboarding = true; // the first-run sheet would take the window's keyboard
        return launch;
    }

    // The text after "sidebar." must match the row's object name exactly: findChild gives null for
    // an unknown name, and the callers use the result directly.
    static QAbstractButton* row(const QWidget& window, const char* rawValue) {
        return window.findChild<QAbstractButton*>(QStringLiteral("sidebar.") + rawValue);
    }

private slots:
    void theSidebarListsTheSectionsInTheirGroups() {
        AppModel model(memoryStore());
        RootWindow window(model);
        window.show();

        // Rows in layout order, headings between them, as the reader sees the sidebar (a row's
        // shown text is its accessible name: an "&" taken as a mnemonic would be lost there).
        QStringList seen;
        QWidget* sidebar = window.findChild<QWidget*>("sidebar");
        QVERIFY(sidebar != nullptr);
        // children() holds direct children in the order they were added, so a row nested in a
        // further container would be missed. The casts pass over anything else, such as a layout
        // object.
        for (QObject* child : sidebar->children()) {
            if (auto* heading = qobject_cast<QLabel*>(child)) seen << "# " + heading->text();
            if (auto* button = qobject_cast<QAbstractButton*>(child))
                seen << button->objectName() + " " +
                            QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        }
        // Overview stands before the first heading and so in no group. The comparison covers order
        // and length, so an extra row fails it as well.
        const QStringList expected{
            "sidebar.overview Overview",
            "# Analyze",
            "sidebar.map Storage Map",
            "sidebar.largeFiles Large Files",
            "sidebar.duplicates Duplicates",
            "sidebar.similar Similar Images",
            "# Clean",
            "sidebar.caches Caches & Logs",
            "sidebar.developer Developer",
            "sidebar.downloads Downloads",
            "sidebar.applications Applications",
            "sidebar.trash Trash",
            "# Track",
            "sidebar.history History",
            "sidebar.actions Actions",
            "sidebar.reports Reports",
        };
        QCOMPARE(seen, expected);
        QVERIFY(row(window, "overview")->isChecked());
        QCOMPARE(window.windowTitle(), QStringLiteral("Overview"));
    }

    void theGoShortcutsAreTheFirstNineSections() {
        AppModel model(memoryStore());
        const RootWindow window(model);
        const std::span<const AppSection> sections = AppSections::all();
        for (size_t i = 0; i < sections.size(); ++i) {
            // The keys count from 1: i = 0 expects Ctrl+1 and i = 8 expects Ctrl+9, while from i =
            // 9 on the shortcut must be empty.
            const QKeySequence expected =
                i < 9 ? QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)) : QKeySequence();
            QCOMPARE(window.goAction(sections[i])->shortcut(), expected);
        }
    }

    void ctrl2SwitchesTheModelAndTheWindowToTheStorageMap() {
        AppModel model(memoryStore());
        RootWindow window(model);
        window.show();
        // Qt matches a window's shortcuts only while that window is active, so the key press has
        // to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(model.section(), AppSection::map);
        QVERIFY(row(window, "map")->isChecked());
        QVERIFY(!row(window, "overview")->isChecked());
        QCOMPARE(window.windowTitle(), QStringLiteral("Storage Map"));
        // The lookup needs both the name and the type to match, so another widget under this name
        // would not pass.
        QVERIFY(window.findChild<StorageMapScreen*>("screen.map") != nullptr);
    }

    void clickingARowSetsTheSectionAndTheModelMovesTheSidebar() {
        AppModel model(memoryStore());
        RootWindow window(model);
        window.show();

        QTest::mouseClick(row(window, "trash"), Qt::LeftButton);
        QCOMPARE(model.section(), AppSection::trash);
        // Clicking the selected row again keeps it selected.
        QTest::mouseClick(row(window, "trash"), Qt::LeftButton);
        QVERIFY(row(window, "trash")->isChecked());
        QCOMPARE(model.section(), AppSection::trash);

        // Now the other direction: no click happens, and the window must follow the model's change
        // before setSection returns.
        model.setSection(AppSection::reports);
        QVERIFY(row(window, "reports")->isChecked());
        QCOMPARE(window.windowTitle(), QStringLiteral("Reports"));
    }
};

PELX_APP_TEST_MAIN(RootWindowTest)
#include "RootWindowTest.moc"
