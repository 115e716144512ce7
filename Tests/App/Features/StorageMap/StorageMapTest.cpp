// The storage map screen against a real model that scanned a generated home: the empty state,
// clicking and double-clicking cells, going up, the search, the side list's checkboxes, the
// footer, and the map and list after a cleanup marked nodes removed.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppTestMain.h"
#include "DesignSystem/Motion.h"
#include "DesignSystem/TextStyle.h"
#include "Features/StorageMap/MapCanvas.h"
#include "Features/StorageMap/MapFooter.h"
#include "Features/StorageMap/MapView.h"
#include "Features/StorageMap/SideListContent.h"
#include "Features/StorageMap/SideListDelegate.h"
#include "Features/StorageMap/StorageMapScreen.h"
#include "Model/StoredSettings.h"
#include "ScannedHome.h"
#include "ScreenParts/Rows/NodeListModel.h"
#include "StorageAccounting/ByteFormat.h"

using namespace pelx;
using pelx::test::ScannedHome;

namespace {

/// The screen of a scanned home, shown at a size where the home's folders get labelled cells.
struct MapFixture {
    // Waiting for the window to be exposed matters because the tests take click positions from the
    // laid-out cells and rows.
    explicit MapFixture(const ScannedHome& home) : model(home.scannedModel()), screen({*model, {}}) {
        screen.resize(1200, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
    }
    MapCanvas& canvas() { return *screen.findChild<MapCanvas*>("map.canvas"); }
    QListView& list() { return *screen.findChild<QListView*>("map.list"); }
    NodeListModel& rows() { return *qobject_cast<NodeListModel*>(list().model()); }
    /// The names the side list shows, in order.
    QStringList listed() {
        QStringList names;
        for (int row = 0; row < rows().rowCount(); ++row) names << rows().index(row).data().toString();
        return names;
    }
    // A node without a cell gives a point outside the canvas, so a click meant for it cannot land
    // on some other cell.
    QPoint centre(int32_t node) {
        const std::optional<QPointF> at = canvas().centreOf(node);
        return at ? at->toPoint() : QPoint(-1, -1);
    }
    /// A point in the title strip of an opened folder's frame, where no child lies.
    QPoint titleOf(int32_t node) {
        // Eight to the right and six down from the frame's corner: a frame at (100, 50) gives
        // (108, 56). The centre would not do for an opened folder, since a child's cell usually
        // covers it. Leaves are skipped because they have no title strip.
        for (const TreemapCell& cell : canvas().cells())
            if (cell.node == node && !cell.isLeaf) return QPointF(cell.rect.x + 8, cell.rect.y + 6).toPoint();
        return {-1, -1};
    }
    /// A double click as a person makes it: a click, then the second press.
    static void doubleClick(QWidget* widget, QPoint at) {
        // The plain click comes first so that its effect, selecting what lies under the pointer,
        // has already happened when the double click arrives.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    }
    /// The pointer moved to `at` over the map.
    void hover(QPoint at) {
        // The event is sent straight to the canvas and handled before `sendEvent` returns, so the
        // hover can be checked on the next line and the real pointer plays no part.
        QMouseEvent move(QEvent::MouseMove, at, canvas().mapToGlobal(at), Qt::NoButton, {}, {});
        QApplication::sendEvent(&canvas(), &move);
    }
    QString listHeader() { return screen.findChild<QLabel*>("map.listHeader")->text(); }
    // The footer's text is read through its accessible name, so the footer checks also fix what a
    // screen reader is given.
    QString footer() { return screen.findChild<MapFooter*>("map.footer")->accessibleName(); }

    // The model has to stay declared before the screen: the constructor passes `*model` to the
    // screen, and on destruction the screen goes first, while the model it refers to is still
    // alive.
    std::unique_ptr<AppModel> model;
    StorageMapScreen screen;
};

} // namespace

// The animation switch and the stored settings are shared by all tests in the process, so a test
// that changes one of them sets it back before it ends.
class StorageMapTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. Without animation the cells are at their final places as
    // soon as the focus changes, so a position can be computed and clicked at once.
    void initTestCase() { Motion::setAnimationsWanted(false); }

    void beforeAScanTheEmptyStateScansTheHomeFolder() {
        const ScannedHome home;
        AppModel model(home.launchOptions());
        StorageMapScreen screen({model, {}});
        screen.show();
        // The canvas already exists before the scan but stays hidden; the last line of the test
        // waits for the same widget to appear.
        QVERIFY(!screen.findChild<MapCanvas*>("map.canvas")->isVisible());
        auto* scan = screen.findChild<QPushButton*>();
        QVERIFY(scan != nullptr);
        QCOMPARE(scan->text(), QStringLiteral("Scan Home Folder"));
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(model.scan().has_value(), ScannedHome::scanTimeoutMs);
        QCOMPARE(model.scan()->tree->rootPath(), home.home());
        QTRY_VERIFY(screen.findChild<MapCanvas*>("map.canvas")->isVisible());
    }

    void clickSelectsDoubleClickOpensAndEnclosingFolderGoesUp() {
        const ScannedHome home;
        MapFixture map(home);
        const int32_t movies = home.node(*map.model, "Movies");
        const int32_t projects = home.node(*map.model, "Projects");
        const int32_t app = home.node(*map.model, "Projects/app");

        QTest::mouseClick(&map.canvas(), Qt::LeftButton, {}, map.centre(movies));
        // The deepest cell under the point wins: the click lands on a file inside Movies.
        QVERIFY(map.model->mapSelection().has_value());
        QCOMPARE((*map.model->scan()->tree)[*map.model->mapSelection()].parent, movies);
        // Node 0 is the scan root. A single click only selects; the focus stays where it was.
        QCOMPARE(map.model->mapFocus(), 0);

        // The title strip belongs to the folder itself. A double click at its centre would reach
        // something deeper, such as `app.o`, and open that file's folder instead.
        map.doubleClick(&map.canvas(), map.titleOf(app));
        QCOMPARE(map.model->mapFocus(), app);
        QCOMPARE(map.listed(), (QStringList{"build", "src"}));
        QCOMPARE(map.listHeader(), QStringLiteral("2 items in app"));

        // A double click on a file makes its folder the focus.
        const int32_t object = home.node(*map.model, "Projects/app/build/app.o");
        map.doubleClick(&map.canvas(), map.centre(object));
        QCOMPARE(map.model->mapFocus(), home.node(*map.model, "Projects/app/build"));

        auto* up = map.screen.findChild<QToolButton*>();
        for (QToolButton* button : map.screen.findChildren<QToolButton*>())
            if (button->accessibleName() == "Enclosing folder") up = button;
        // Each click goes up one level, from `build` to `app`, to `Projects` and to the root,
        // where the button has nowhere left to go and is disabled.
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(map.model->mapFocus(), app);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(map.model->mapFocus(), projects);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(map.model->mapFocus(), 0);
        QVERIFY(!up->isEnabled());

        // A click on nothing clears the selection.
        map.model->setMapSelection(movies);
        // Resetting the view removes any zoom or pan that could push a cell under the top right
        // pixel, which is the empty spot clicked next.
        map.canvas().resetView();
        QTest::mouseClick(&map.canvas(), Qt::LeftButton, {}, QPoint(map.canvas().width() - 1, 0));
        QCOMPARE(map.model->mapSelection(), OptionalNode{});
    }

    void openingAnimatesOnlyWhenAnimationsAreWanted() {
        const ScannedHome home;
        MapFixture map(home);
        const int32_t projects = home.node(*map.model, "Projects");
        Motion::setAnimationsWanted(true);
        map.canvas().open(projects);
        // The focus changes at once, while the animation is still running; only the drawing
        // catches up later.
        QCOMPARE(map.model->mapFocus(), projects);
        QVERIFY(map.canvas().isAnimating());
        QTRY_VERIFY(!map.canvas().isAnimating());
        // The enclosing-folder button moves without animation.
        for (QToolButton* button : map.screen.findChildren<QToolButton*>())
            if (button->accessibleName() == "Enclosing folder") QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(map.model->mapFocus(), 0);
        QVERIFY(!map.canvas().isAnimating());
        // This sets up the last check and also restores the state `initTestCase` gave the other
        // tests.
        Motion::setAnimationsWanted(false);
        map.canvas().open(projects);
        QVERIFY(!map.canvas().isAnimating());
    }

    void theContextMenuActsOnTheSelectionElseTheHoveredItem() {
        const ScannedHome home;
        MapFixture map(home);
        // Sends a context menu event and returns the menu that is then open, or null if none was
        // made. The menu is found by name among the canvas's children, so an earlier one must be
        // gone before the next call or it could be returned instead.
        const auto menuAt = [&](QPoint at) -> QMenu* {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, map.canvas().mapToGlobal(at));
            QApplication::sendEvent(&map.canvas(), &event);
            return map.canvas().findChild<QMenu*>("map.menu");
        };
        const int32_t documents = home.node(*map.model, "Documents");
        // The selection is Documents while the pointer is over a file in Movies, so the two
        // possible targets differ and the test can tell which one the menu uses.
        map.model->setMapSelection(documents);
        QMenu* menu = menuAt(map.centre(home.node(*map.model, "Movies/holiday.mp4")));
        QVERIFY(menu != nullptr);
        QStringList titles;
        for (QAction* action : menu->actions()) titles << action->text();
        // The empty title is the separator between the actions on the item and the cleanup action.
        QCOMPARE(titles, (QStringList{"Open in Map", "Show in File Manager", "Preview", "Copy Path", "",
                                      "Add to Cleanup Selection"}));
        // Triggering the action shows the menu's target: Documents ends up in the cleanup
        // selection, not the file under the pointer.
        menu->actions().last()->trigger();
        QVERIFY(map.model->isSelected(home.path("Documents")));
        menu->close();
        // A closed menu waiting for deferred deletion would still be a child of the canvas.
        // Handling those deletions now makes sure the next `menuAt` finds only a new menu.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Without a selection the hovered file is the target; a file has no "Open in Map".
        map.model->setMapSelection(std::nullopt);
        const QPoint song = map.centre(home.node(*map.model, "Music/song.mp3"));
        // The move comes before the menu event, so the canvas already has a hovered item when it
        // picks the target.
        map.hover(song);
        menu = menuAt(song);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Show in File Manager"));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Add to Cleanup Selection"));
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The scan root has no menu.
        map.model->setMapSelection(0);
        // The pointer is still over the song, so null also shows that a selected root does not
        // fall back to the hovered item.
        QVERIFY(menuAt(song) == nullptr);
    }

    void pooledCellsAreHoveredButNeverSelected() {
        const ScannedHome home;
        MapFixture map(home);
        const int32_t many = home.node(*map.model, "Projects/many");
        map.canvas().focusAnimated(many);
        // The canvas's minimum width would otherwise keep `resize` from making it this narrow.
        map.canvas().setMinimumWidth(0);
        map.canvas().resize(27, 27); // too small for sixty files: they are pooled
        // The cells are copied, so `pooled` stays valid whatever the hover and clicks below do to
        // the canvas's own list.
        const std::vector<TreemapCell> cells = map.canvas().cells();
        const auto pooled =
            std::ranges::find_if(cells, [](const TreemapCell& c) { return c.aggregateCount > 0; });
        QVERIFY(pooled != cells.end());
        const QPoint at = QRectF(pooled->rect.x, pooled->rect.y, pooled->rect.width, pooled->rect.height)
                              .center()
                              .toPoint();
        map.hover(at);
        QVERIFY(map.canvas().hover().has_value());
        // Only the end of the text is compared, which leaves out the number of pooled items; the
        // size must be the sum held by the cell, in the app's byte format.
        QVERIFY(map.footer().endsWith("smaller items in many · " +
                                      QString::fromStdString(ByteFormat::string(pooled->aggregateSize))));
        QTest::mouseClick(&map.canvas(), Qt::LeftButton, {}, at);
        QCOMPARE(map.model->mapSelection(), OptionalNode{});
        // A pooled cell stands for several files, so there is no single item to open and the focus
        // stays on the folder.
        QTest::mouseDClick(&map.canvas(), Qt::LeftButton, {}, at);
        QCOMPARE(map.model->mapFocus(), many);
    }

    void theFooterFollowsTheHoverThenTheSelection() {
        const ScannedHome home;
        MapFixture map(home);
        // With neither hover nor selection the footer shows its hint.
        QVERIFY(map.footer().startsWith("Double-click a folder to open it."));
        const int32_t song = home.node(*map.model, "Music/song.mp3");
        map.model->setMapSelection(song);
        QCOMPARE(map.footer(), QStringLiteral("~/Music/song.mp3"));
        const int32_t movie = home.node(*map.model, "Movies/holiday.mp4");
        // The hover wins while it lasts. The selection is untouched beneath it, which is why the
        // leave event below brings the song's path back.
        map.hover(map.centre(movie));
        QCOMPARE(map.footer(), QStringLiteral("~/Movies/holiday.mp4"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&map.canvas(), &leave);
        QCOMPARE(map.footer(), QStringLiteral("~/Music/song.mp3"));
    }

    void theLegendFitsTheWidthItIsGiven() {
        const QString hint = QStringLiteral("Double-click a folder to open it. Right-click for actions.");
        // Measured in the callout style, which has to be the one the footer lays the hint out in,
        // or the width check below compares different things.
        const int hintWidth = QFontMetrics(textFont(TextStyle::callout)).horizontalAdvance(hint);
        // Wide: one line of 30 points. Narrower: the hint alone above a legend that wraps; the
        // hint is whole wherever its own line holds it, and nothing overlaps or leaves the footer.
        for (const int width : {2400, 1068, 768, 520, 300}) {
            const MapFooter::LegendLayout layout = MapFooter::legendLayout(width, hint);
            QVERIFY2(layout.height >= 30, qPrintable(QString::number(width)));
            if (width == 2400) QCOMPARE(layout.height, 30);
            // The 24 is a margin of 12 on each side. The hint needs its full width only where a
            // line of its own can hold it; in narrower footers it may be cut.
            if (width - 24 >= hintWidth)
                QVERIFY2(layout.hint.width() >= hintWidth, qPrintable(QString::number(width)));
            QCOMPARE(layout.entries.size(), allFileCategories.size());
            for (size_t i = 0; i < layout.entries.size(); ++i) {
                const QRect entry = layout.entries[i];
                // At width 300 an entry may reach from x 12 to x 288.
                QVERIFY2(entry.left() >= 12 && entry.right() < width - 12 + 1,
                         qPrintable(QString::number(width)));
                QVERIFY(entry.bottom() < layout.height);
                QVERIFY(!entry.intersects(layout.hint));
                // Comparing with the earlier entries only is enough, as each pair is then checked
                // once.
                for (size_t j = 0; j < i; ++j) QVERIFY(!entry.intersects(layout.entries[j]));
            }
        }
        // With less width the entries wrap onto more lines, so the footer has to grow.
        QVERIFY(MapFooter::legendLayout(300, hint).height > MapFooter::legendLayout(768, hint).height);
    }

    void theSearchListsMatchingFilesUnderTheFocus() {
        const ScannedHome home;
        MapFixture map(home);
        auto* search = map.screen.findChild<QLineEdit*>("map.search");
        // A capital O is typed although the names are in lower case, so this also shows that the
        // case of the search text does not matter.
        QTest::keyClicks(search, "O");
        // Files only, largest first, matched on the lower-cased name.
        QCOMPARE(map.listed().mid(0, 3), (QStringList{"holiday.mp4", "trailer.mov", "old-photos.zip"}));
        QCOMPARE(map.listHeader(), QStringLiteral("%1 matches").arg(map.rows().rowCount()));
        search->setText("song");
        QCOMPARE(map.listed(), QStringList{"song.mp3"});
        search->setText("nothing-like-this");
        QCOMPARE(map.listed(), QStringList{});
        QCOMPARE(map.listHeader(), QStringLiteral("0 matches"));
        // What the home Trash holds is left out, as Large Files leaves it out.
        search->setText("thrown-away");
        QCOMPARE(map.listed(), QStringList{});
        // The search stays while the focus moves; matches are those under the new focus.
        search->setText("o");
        // Nothing is typed again here: the change of focus alone has to filter the list anew.
        map.model->setMapFocus(home.node(*map.model, "Music"));
        QCOMPARE(map.listed(), QStringList{"song.mp3"});
        search->clear();
        QCOMPARE(map.listed(), QStringList{"song.mp3"});
        // Music holds just this one song, so the list looks the same with and without the search.
        // The header is what shows that the search has ended, and it uses the singular.
        QCOMPARE(map.listHeader(), QStringLiteral("1 item in Music"));
    }

    void theListSelectsAndTicksThroughTheModel() {
        const ScannedHome home;
        MapFixture map(home);
        QCOMPARE(map.listed().first(), QStringLiteral("Movies"));
        const QRect first = map.list().visualRect(map.rows().index(0));
        // The click goes to the viewport, which is the widget that gets the mouse events of a Qt
        // item view and whose coordinates `visualRect` uses.
        QTest::mouseClick(map.list().viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(map.model->mapSelection(), OptionalNode(home.node(*map.model, "Movies")));

        // The checkbox ticks the row's item into the cleanup selection and does not select the row.
        const QRect second = map.list().visualRect(map.rows().index(1));
        // The checkbox is part of the row the delegate handles and not a widget to look up, so its
        // place is asked from the delegate for this row's rectangle.
        QTest::mouseClick(map.list().viewport(), Qt::LeftButton, {},
                          SideListDelegate::checkboxRect(second).center());
        // `nodes()` runs parallel to the rows, so index 1 is the item whose checkbox was just
        // clicked.
        const std::string second_path = map.model->scan()->tree->path(map.rows().nodes()[1]);
        QVERIFY(map.model->basket().contains(second_path));
        QCOMPARE(map.model->mapSelection(), OptionalNode(home.node(*map.model, "Movies")));
        // A second click on the same box takes the item out of the basket again.
        QTest::mouseClick(map.list().viewport(), Qt::LeftButton, {},
                          SideListDelegate::checkboxRect(second).center());
        QVERIFY(!map.model->basket().contains(second_path));

        // The model's selection selects the row; a double click opens the folder.
        map.model->setMapSelection(home.node(*map.model, "Documents"));
        QCOMPARE(map.list().selectionModel()->selectedIndexes().first().data().toString(),
                 QStringLiteral("Documents"));
        map.doubleClick(
            map.list().viewport(),
            map.list().visualRect(map.list().selectionModel()->selectedIndexes().first()).center());
        QCOMPARE(map.model->mapFocus(), home.node(*map.model, "Documents"));
    }

    void removedItemsLeaveTheMapAndTheList() {
        const ScannedHome home;
        MapFixture map(home);
        const int32_t movies = home.node(*map.model, "Movies");
        map.model->setMapSelection(movies);
        // Taken before the removal, so the wait below can tell that the tree has been marked, and
        // marked exactly once.
        const qint64 version = map.model->treeVersion();
        // The model marks the tree once the searches that follow a scan stop reading it.
        map.model->markRemoved({home.path("Movies")});
        QTRY_COMPARE(map.model->treeVersion(), version + 1);
        QVERIFY(!map.listed().contains("Movies"));
        // Node numbers stay valid after a removal, as nodes are marked and not erased, so the old
        // number can still be looked for among the cells.
        for (const TreemapCell& cell : map.canvas().cells()) QVERIFY(cell.node != movies);
        QCOMPARE(map.model->mapSelection(), OptionalNode{});
        QVERIFY(!map.footer().contains("Movies"));
    }

    void aFolderOfMoreThan600ItemsLists600UnderACountOfAll() {
        QTemporaryDir folder;
        for (int i = 0; i < 700; ++i) {
            QFile file(folder.filePath(QStringLiteral("f%1.dat").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The sizes run from 1 byte to 24577 in seven steps, with 100 files of each.
            file.write(QByteArray((i % 7) * 4096 + 1, 'x')); // many equal sizes: ties keep tree order
        }
        LaunchOptions launch;
        launch.storePath = "memory";
        AppModel model(launch);
        model.startScan(folder.path().toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(model.scan().has_value(), ScannedHome::scanTimeoutMs);
        // The reference is used again after the removal, which marks nodes in this same tree.
        const ScanTree& tree = *model.scan()->tree;
        const qint64 version = model.treeVersion();
        model.markRemoved({tree.path(tree.sortedChildren(0, SizeKind::allocated).front())});
        QTRY_COMPARE(model.treeVersion(), version + 1);
        // Sorted only after the version has changed; before that the removed file would still be
        // among the children and shift the expected order.
        const std::vector<int32_t> sorted = tree.sortedChildren(0, SizeKind::allocated);
        const SideListContent content = SideListContent::of(tree, 0, {}, SizeKind::allocated, false, {});
        // One of the 700 files was removed. The total counts all 699 that are left, while the node
        // list stops at the first 600 of the sorted order, ties included.
        QCOMPARE(content.total, size_t{699});
        QCOMPARE(content.nodes, std::vector<int32_t>(sorted.begin(), sorted.begin() + 600));
    }

    void zoomAndPanStayInsideThePane() {
        const QSizeF pane(400, 200);
        MapView view;
        view = view.zoomed(100, {100, 50}, pane).settled();
        // The point (100, 50) is a quarter of the way into a 400 by 200 pane. At zoom 12 that
        // content point lies at (1200, 600), so the offset has to be (-1100, -550) to keep it
        // under the pinch.
        QCOMPARE(view.zoom, MapView::maximumZoom);
        // The content point under the pinch stays there: a quarter of the way in, on both axes.
        QCOMPARE(view.offset, QPointF(100 - 0.25 * 400 * 12, 50 - 0.25 * 200 * 12));
        view = view.panned({10'000, -10'000}, pane).settled();
        // A pan cannot pull an edge of the content into the pane. Rightwards it stops at 0;
        // upwards it stops at 200 - 2400 = -2200, where the bottom of the content meets the bottom
        // of the pane.
        QCOMPARE(view.offset, QPointF(0, 200 * (1 - 12.0)));
        view = view.zoomed(0.001, {0, 0}, pane).settled();
        // The zoom never drops below 1, and at 1 the content fills the pane exactly, so the offset
        // returns to zero as well.
        QVERIFY(view.isReset());
        QCOMPARE(view.panned({50, 50}, pane), view); // no pan at zoom 1
    }

    void hitTestingPrefersTheDeepestLaterCell() {
        const std::vector<TreemapCell> cells{
            {.node = 1, .rect = {0, 0, 100, 100}, .depth = 1, .isLeaf = false},
            {.node = 2, .rect = {0, 0, 50, 50}, .depth = 2},
            {.node = 3, .rect = {0, 0, 50, 50}, .depth = 2},
            {.node = 4, .rect = {60, 60, 0.4, 0.4}, .depth = 2}, // too small to draw, still hit
        };
        // The result is an index into the vector, not a node number. At (10, 10) three cells
        // match: the two of depth 2 beat the frame, and the later one, node 3 at index 2, beats
        // its twin. At (75, 75) only the frame is left.
        QCOMPARE(hitCell(cells, {10, 10}), std::optional<size_t>(2));
        QCOMPARE(hitCell(cells, {75, 75}), std::optional<size_t>(0));
        QCOMPARE(hitCell(cells, {60.2, 60.2}), std::optional<size_t>(3));
        QCOMPARE(hitCell(cells, {150, 10}), std::optional<size_t>());
    }

    void theSizeKindAndZoomButtonsFollowTheirState() {
        const ScannedHome home;
        MapFixture map(home);
        QToolButton* content = nullptr;
        QToolButton* reset = nullptr;
        for (QToolButton* button : map.screen.findChildren<QToolButton*>()) {
            if (button->text() == "Content") content = button;
            if (button->accessibleName() == "Reset zoom") reset = button;
        }
        QTest::mouseClick(content, Qt::LeftButton);
        QCOMPARE(StoredSettings::shared().sizeKind(), SizeKind::logical);
        // The setting is changed behind the button's back, so the next line shows that the button
        // follows the setting and not just its own clicks. It also puts back the value the other
        // tests expect.
        StoredSettings::shared().setSizeKind(SizeKind::allocated);
        QVERIFY(!content->isChecked());

        QVERIFY(!reset->isEnabled());
        // Qt counts 120 for one notch of a mouse wheel, so 240 is two notches; with Control held
        // the canvas zooms.
        QWheelEvent zoomIn(QPointF(100, 100), map.canvas().mapToGlobal(QPointF(100, 100)), {}, {0, 240},
                           Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map.canvas(), &zoomIn);
        QVERIFY(map.canvas().view().zoom > 1);
        QVERIFY(reset->isEnabled());
        QTest::mouseClick(reset, Qt::LeftButton);
        QVERIFY(map.canvas().view().isReset());
        // Back at zoom 1 there is nothing to reset, so the button that was just clicked disables
        // itself again.
        QVERIFY(!reset->isEnabled());
    }
};

PELX_APP_TEST_MAIN(StorageMapTest)
#include "StorageMapTest.moc"
