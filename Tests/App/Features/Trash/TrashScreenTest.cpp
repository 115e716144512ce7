// The Trash screen against a real model whose home Trash holds two items: the list and its
// header, "Empty Trash…" and "Delete Permanently…" opening the permanent preview of exactly
// those items, and the empty state.
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "AppTestMain.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Trash/TrashListModel.h"
#include "Features/Trash/TrashScreen.h"
#include "ScannedHome.h"

using namespace pelx;
using pelx::test::ScannedHome;

namespace {

// Runs a Trash screen over a model built from a generated home, then checks what it lists and what
// it asks to delete. The two screen tests share one path: showing the screen starts the
// measurement, the test waits for the Trash phase to be done, and only then reads the widgets.
// Choosing a deletion opens a preview in the model, and previewPaths reads that back as sorted
// paths. The last test skips the screen and hands made-up locations straight to the list model.
QStringList rowsOf(const QListView& list) {
    QStringList rows;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        rows << list.model()->index(row, 0).data().toString();
    return rows;
}

// Needs an open preview, as the optional is read without a check. Sorting makes the comparison
// independent of the plan's order, so expected lists must be alphabetical.
std::vector<std::string> previewPaths(const AppModel& model) {
    std::vector<std::string> paths;
    for (const CleanupItem& item : model.preview()->plan.items()) paths.push_back(item.path);
    std::ranges::sort(paths);
    return paths;
}

} // namespace

class TrashScreenTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheHomeTrashAndReviewsEmptyingItPermanently() {
        // Home, model and screen are declared in this order because they are destroyed in reverse:
        // the screen goes before the model it refers to, and the folder on disk goes last.
        const ScannedHome home;
        AppModel model(home.launchOptions());
        TrashScreen screen({model, {}});
        screen.show();
        // Showing the screen measures the Trash.
        QTRY_VERIFY_WITH_TIMEOUT(model.trashPhase() == TaskPhase::done(), ScannedHome::scanTimeoutMs);
        auto* list = screen.findChild<QListView*>("trash.list");
        QVERIFY(list->isVisible());
        const QStringList rows = rowsOf(*list);
        // Two items give three rows, because row 0 is the header of their location.
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].endsWith(" · 2 files"));
        // The 800,000-byte image stands before the 10,000-byte letter, the reverse of the
        // alphabetical order expected from previewPaths below.
        QCOMPARE(rows.mid(1), (QStringList{"thrown-away.iso", "old-letter.txt"}));
        // The header counts the items, not the files inside them.
        QVERIFY(std::ranges::any_of(screen.findChildren<QLabel*>(),
                                    [](const QLabel* label) { return label->text() == "2 items"; }));

        auto* empty = screen.findChild<QPushButton*>("trash.empty");
        QVERIFY(empty->isEnabled());
        QTest::mouseClick(empty, Qt::LeftButton);
        QVERIFY(model.preview().has_value());
        QCOMPARE(model.preview()->mode, DeletionMode::permanent);
        const std::string files = home.path(".local/share/Trash/files/");
        QCOMPARE(previewPaths(model),
                 (std::vector<std::string>{files + "old-letter.txt", files + "thrown-away.iso"}));
        for (const CleanupItem& item : model.preview()->plan.items())
            QCOMPARE(item.category, CleanupCategory::trash);
        // Drops the button's preview, so that the one read further down can only come from the
        // menu.
        model.cancelPreview(*model.preview());

        // One item alone from its row's menu.
        const QRect second = list->visualRect(list->model()->index(2, 0));
        // Stands in for a right click on the letter's row. The signal returns before the menu is
        // looked up, so the handler must leave the menu open as a child of the list and not wait
        // for a choice.
        emit list->customContextMenuRequested(second.center());
        auto* menu = list->findChild<QMenu*>();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Delete Permanently…"));
        menu->actions().last()->trigger();
        QCOMPARE(model.preview()->mode, DeletionMode::permanent);
        QCOMPARE(previewPaths(model), std::vector<std::string>{files + "old-letter.txt"});
    }

    void anEmptyTrashShowsTheEmptyState() {
        const ScannedHome home;
        // Done before the model exists, so the measurement meets a home with no Trash folder at
        // all and must still reach the done phase.
        QDir(QString::fromStdString(home.path(".local/share/Trash"))).removeRecursively();
        AppModel model(home.launchOptions());
        TrashScreen screen({model, {}});
        screen.show();
        QTRY_VERIFY_WITH_TIMEOUT(model.trashPhase() == TaskPhase::done(), ScannedHome::scanTimeoutMs);
        QVERIFY(!screen.findChild<QPushButton*>("trash.empty")->isEnabled());
        auto* state = screen.findChild<EmptyState*>();
        // findChild also returns hidden widgets, so finding the empty state does not yet prove
        // that it is shown.
        QVERIFY(state != nullptr && state->isVisible());
        QVERIFY(std::ranges::any_of(state->findChildren<QLabel*>(), [](const QLabel* label) {
            return label->text() == "The Trash is empty";
        }));
    }

    void sectionsComeOnlyFromLocationsWithItems() {
        TrashListModel rows;
        TrashLocation unreadable{
            .path = "/v/.Trash-0/files", .volumeName = "Stick", .accessible = false, .items = {}};
        TrashLocation emptied{
            .path = "/w/.Trash-0/files", .volumeName = "Disk", .accessible = true, .items = {}};
        TrashLocation home{.path = "/h/Trash/files", .volumeName = "Home", .accessible = true, .items = {}};
        TrashItem folder{.path = "/h/Trash/files/folder", .measurement = {}};
        folder.measurement.allocated = 2'000'000;
        folder.measurement.files = 120;
        home.items = {folder};
        rows.setLocations({unreadable, emptied, home});
        // Three locations go in, but only the last has an item: one header and one item row.
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.index(0).data().toString(), QStringLiteral("Home · 2 MB · 120 files"));
        QCOMPARE(rows.index(1).data().toString(), QStringLiteral("folder"));
        // Counts top-level items: the folder is one, though its header reports the 120 files
        // inside it.
        QCOMPARE(TrashScreen::items({unreadable, emptied, home}).size(), size_t{1});
    }
};

PELX_APP_TEST_MAIN(TrashScreenTest)
#include "TrashScreenTest.moc"
