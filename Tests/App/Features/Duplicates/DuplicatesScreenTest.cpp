// The duplicates screen against a real model and a real search over a generated folder: the
// states before and after the search, the list of groups, the checkbox rule that always keeps
// one copy (with the model's refusal), the "Keep…" menu and the row's file menu.
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <unistd.h>

#include "AppTestMain.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Duplicates/DuplicateListModel.h"
#include "Features/Duplicates/DuplicateRowDelegate.h"
#include "Features/Duplicates/DuplicatesScreen.h"
#include "Model/AppModel.h"
#include "Platform/ThumbnailService.h"
#include "QuickLookRecorder.h"

using namespace pelx;

namespace {

// The tests below build their model from these options; only the store path differs from the
// defaults.
LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// has its full size before the next step reads or links it. Binary mode keeps the byte count equal
// to the string's length.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A folder with a group of three copies (a1, a2, a3), a group of two (b1, b2), a file with a
/// second hard-link name and its copy (c1 = c1-link, c2), and a unique file.
struct Corpus {
    // Members initialise in declaration order: `root` reads `folder`, and the paths read `root`,
    // so this order must stay. Destroying the corpus removes the folder, so a test declares it
    // before the model that scans it.
    QTemporaryDir folder;
    std::string root = folder.path().toStdString();
    std::string a1 = root + "/a1.txt", a2 = root + "/a2.txt", a3 = root + "/a3.txt";
    std::string b1 = root + "/b1.dat", b2 = root + "/b2.dat";
    std::string c1 = root + "/c1.bin", c2 = root + "/c2.bin";

    Corpus() {
        // The groups differ in both byte and length, so no file can match one from another group.
        // All the sizes are below 1 MB, which is why search() has to lower the minimum before it
        // finds anything.
        const std::string alpha(40'000, 'a'), beta(30'000, 'b'), gamma(20'000, 'c');
        for (const std::string* path : {&a1, &a2, &a3}) write(*path, alpha);
        for (const std::string* path : {&b1, &b2}) write(*path, beta);
        write(c1, gamma);
        // c2 is written separately and so has its own inode, while the link below only gives c1's
        // inode a second name. Without c2 there would be no second copy of this content.
        write(c2, gamma);
        ::link(c1.c_str(), (root + "/c1-link.bin").c_str());
        // Larger than any single copy, yet it must not appear in the list, because nothing else
        // has its content.
        write(root + "/unique.txt", std::string(50'000, 'u'));
    }
};

} // namespace

// QtTest runs the slots on one object, so `quickLook_` is shared between them, while each test
// builds its own model. The helpers that use QVERIFY or QCOMPARE return void because those macros
// leave the function with a plain return.
class DuplicatesScreenTest : public QObject {
    Q_OBJECT

    test::QuickLookRecorder quickLook_;

    // Waits for both a result and an idle phase, so later steps never start while the scan is
    // still running. The QTRY macro keeps the event loop turning meanwhile.
    static void scan(AppModel& model, const std::string& root) {
        model.startScan(root);
        QTRY_VERIFY_WITH_TIMEOUT(model.scan().has_value() && !model.scanPhase().isRunning(), 20000);
    }

    /// Picks "Any size", presses the search button and waits for the result.
    static void search(DuplicatesScreen& screen, AppModel& model) {
        auto* minimum = screen.findChild<QComboBox*>("duplicates.minimumSize");
        QVERIFY(minimum != nullptr);
        // The helper expects an untouched minimum, so call it on a model whose search size has not
        // been changed yet.
        QCOMPARE(minimum->currentText(), QStringLiteral("1 MB")); // the model's default of 1
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the
        // signal is raised by hand. The check that follows shows the choice has reached the model
        // before the button is pressed.
        minimum->activated(minimum->findText("Any size"));
        QCOMPARE(model.duplicateMinimumMB(), 0);
        screen.findChild<QPushButton*>("duplicates.find")->click();
        QTRY_VERIFY_WITH_TIMEOUT(model.duplicates().has_value() && !model.duplicatePhase().isRunning(),
                                 20000);
        // A widget added to a shown parent is shown from the event loop.
        QTRY_VERIFY(screen.findChild<QListView*>("duplicates.list") != nullptr &&
                    screen.findChild<QListView*>("duplicates.list")->isVisible());
    }

    /// Shows the screen, scans `root` and searches it.
    static void showSearched(DuplicatesScreen& screen, AppModel& model, const std::string& root) {
        // The screen has to be shown before search(), which waits for the list to be visible; a
        // child of a hidden window never is.
        screen.resize(900, 700);
        screen.show();
        scan(model, root);
        search(screen, model);
    }

    // Returns the index in the flat list of headers and files, or -1 if the path is not listed. In
    // the corpus a3 is row 3, after the header and two copies, and b2 is row 6. The kind is tested
    // first so that file() is asked only about file rows.
    static int rowOf(const DuplicateListModel& rows, const std::string& path) {
        for (int i = 0; i < rows.rowCount(); ++i)
            if (rows.row(i).kind == DuplicateListModel::Kind::file && rows.file(rows.row(i)).path == path)
                return i;
        return -1;
    }

    static void clickCheckbox(DuplicatesScreen& screen, const std::string& path) {
        auto* list = screen.findChild<QListView*>("duplicates.list");
        const int row = rowOf(*screen.rows(), path);
        QVERIFY(row >= 0);
        // visualRect() is in viewport coordinates, so the row is scrolled into view first;
        // otherwise the click could land outside the viewport.
        list->scrollTo(screen.rows()->index(row));
        const QRect rect = list->visualRect(screen.rows()->index(row));
        // The click goes to the viewport, where an item view receives its mouse events. Taking the
        // spot from the delegate's own geometry avoids pixel offsets here.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          DuplicateRowDelegate::checkboxRect(rect).center());
    }

    // The result follows the order of `paths`, not the order of ticking, so {a2, a3} is expected
    // even when a3 was ticked first.
    static std::vector<std::string> selected(const AppModel& model, const std::vector<std::string>& paths) {
        std::vector<std::string> found;
        for (const std::string& path : paths)
            if (model.isSelected(path)) found.push_back(path);
        return found;
    }

private slots:
    void withoutAScanTheScreenOffersToScanHome() {
        AppModel model(memoryStore());
        DuplicatesScreen screen(quickLook_.context(model));
        QVERIFY(screen.findChild<EmptyState*>() != nullptr);
        QVERIFY(screen.findChild<QPushButton*>("duplicates.find") == nullptr);
        // The lookup has no name, so it takes the first push button found; the text check then
        // confirms which one it is.
        QPushButton* scanHome = screen.findChild<QPushButton*>();
        QCOMPARE(scanHome->text(), QStringLiteral("Scan Home Folder"));
    }

    void aSearchListsTheGroupsOfTheScan() {
        Corpus corpus;
        AppModel model(memoryStore());
        DuplicatesScreen screen(quickLook_.context(model));
        screen.resize(900, 700);
        screen.show();
        scan(model, corpus.root);
        // The same pointer is used again after the search, so the button must be relabelled in
        // place and not replaced.
        auto* find = screen.findChild<QPushButton*>("duplicates.find");
        QVERIFY(find != nullptr);
        QCOMPARE(find->text(), QStringLiteral("Find Duplicates"));
        QVERIFY(screen.findChild<QListView*>("duplicates.list") == nullptr);

        search(screen, model);
        QCOMPARE(find->text(), QStringLiteral("Search Again"));
        QVERIFY(find->isEnabled());
        DuplicateListModel* rows = screen.rows();
        QVERIFY(rows != nullptr);
        // Largest extra copies first: a (2 × 40 kB), then b and c (30 and 20 kB).
        QStringList seen;
        for (int i = 0; i < rows->rowCount(); ++i)
            seen << rows->data(rows->index(i), Qt::DisplayRole).toString();
        // One comparison covers order, grouping and status: three headers and seven files make ten
        // rows. c1-link.bin has no row of its own, and 40,000 bytes read as 40 kB, so units are
        // decimal.
        const QStringList expected{
            "3 copies · 40 kB each", "a1.txt · stays", "a2.txt · stays", "a3.txt · stays",
            "2 copies · 30 kB each", "b1.dat · stays", "b2.dat · stays", "2 copies · 20 kB each",
            "c1.bin · stays",        "c2.bin · stays",
        };
        QCOMPARE(seen, expected);

        // A copy with another hard-link name cannot be ticked.
        clickCheckbox(screen, corpus.c1);
        QVERIFY(!model.isSelected(corpus.c1));
        // Unlike the refusal of a last copy, this click leaves no message.
        QVERIFY(!model.errorMessage().has_value());
    }

    void theCheckboxRuleAlwaysKeepsOneCopy() {
        Corpus corpus;
        AppModel model(memoryStore());
        DuplicatesScreen screen(quickLook_.context(model));
        showSearched(screen, model, corpus.root);
        const std::vector<std::string> group{corpus.a1, corpus.a2, corpus.a3};
        using Paths = std::vector<std::string>;

        clickCheckbox(screen, corpus.a3); // keeper: a1, a2 stays unselected
        QCOMPARE(selected(model, group), Paths{corpus.a3});
        // The basket entry records which remaining copy the selected one is to be checked against,
        // here the first of the two unticked ones.
        QCOMPARE(model.basket().at(corpus.a3).verifyAgainst, std::optional(corpus.a1));
        QCOMPARE(rows(screen)
                     ->data(rows(screen)->index(rowOf(*screen.rows(), corpus.a3)), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("a3.txt · to Trash"));

        clickCheckbox(screen, corpus.a2); // a3 stays selected, both against a1
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into separate macro arguments.
        QCOMPARE(selected(model, group), (Paths{corpus.a2, corpus.a3}));
        QCOMPARE(model.basket().at(corpus.a2).verifyAgainst, std::optional(corpus.a1));

        clickCheckbox(screen, corpus.a1); // the last copy: refused, nothing changes
        QCOMPARE(model.errorMessage(),
                 std::optional<std::string>(
                     "At least one copy of each group stays. Deselect another copy first."));
        QCOMPARE(selected(model, group), (Paths{corpus.a2, corpus.a3}));
        // Cleared so that the final check can only see a message raised by the unticking.
        model.setErrorMessage(std::nullopt);

        clickCheckbox(screen, corpus.a2); // unticking is never refused
        clickCheckbox(screen, corpus.a3);
        QCOMPARE(selected(model, group), Paths{});
        QVERIFY(!model.errorMessage().has_value());
    }

    void keepMenuAndRowMenuGoThroughTheModel() {
        Corpus corpus;
        AppModel model(memoryStore());
        DuplicatesScreen screen(quickLook_.context(model));
        showSearched(screen, model, corpus.root);
        const std::vector<std::string> group{corpus.a1, corpus.a2, corpus.a3};
        using Paths = std::vector<std::string>;
        auto* list = screen.findChild<QListView*>("duplicates.list");

        // "Keep…" of the first group, keeping a3: a1 and a2 go against a3.
        const QRect header = list->visualRect(screen.rows()->index(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          DuplicateRowDelegate::keepRect(header).center());
        QMenu* keep = screen.findChild<QMenu*>("duplicates.keepMenu");
        QVERIFY(keep != nullptr);
        // The menu owns these actions and triggering them directly does not close it, so entry 4
        // can still be used further down. Entries 0 to 2 are the copies and 3 is the separator.
        const QList<QAction*> entries = keep->actions();
        QCOMPARE(entries.size(), 5); // three copies, a separator, "Keep All (clear selection)"
        QVERIFY(entries[2]->text().endsWith("/a3.txt"));
        entries[2]->trigger();
        QCOMPARE(selected(model, group), (Paths{corpus.a1, corpus.a2}));
        QCOMPARE(model.basket().at(corpus.a1).verifyAgainst, std::optional(corpus.a3));

        // After unticking a1, ticking a3 makes a1 the keeper and a2 stays selected against it.
        clickCheckbox(screen, corpus.a1);
        clickCheckbox(screen, corpus.a3);
        QCOMPARE(selected(model, group), (Paths{corpus.a2, corpus.a3}));
        // The menu had set a2 against a3. Now that a3 is selected too, the entry has to move to
        // a1, or a2 would be checked against a copy that is also leaving.
        QCOMPARE(model.basket().at(corpus.a2).verifyAgainst, std::optional(corpus.a1));

        entries[4]->trigger(); // "Keep All (clear selection)"
        QCOMPARE(selected(model, group), Paths{});
        keep->close();

        // The row's menu: the file actions, then "Keep Only This Copy".
        const QRect row = list->visualRect(screen.rows()->index(rowOf(*screen.rows(), corpus.b2)));
        // The signal is emitted directly with a viewport position, the coordinates a scroll area
        // uses for it.
        emit list->customContextMenuRequested(row.center());
        // The "Keep…" menu may still be a child of the screen, so the row menu is told apart by
        // its empty object name.
        QMenu* menu = nullptr;
        for (QMenu* candidate : screen.findChildren<QMenu*>())
            if (candidate->objectName().isEmpty()) menu = candidate;
        QVERIFY(menu != nullptr);
        QStringList titles;
        for (QAction* action : menu->actions()) titles << action->text();
        QCOMPARE(titles,
                 (QStringList{"Show in File Manager", "Preview", "Copy Path", "Keep Only This Copy"}));
        menu->actions()[1]->trigger();
        // The recorder is shared by the tests, so only its latest entry is compared.
        QCOMPARE(quickLook_.shown.back(), Paths{corpus.b2});
        menu->actions()[3]->trigger();
        QCOMPARE(selected(model, {corpus.b1, corpus.b2}), Paths{corpus.b1});
    }

    // The first two rows sit on either side of the limit: 400 groups fit without a footer, while
    // 401 still give 400 sections and add one. The third covers the banner, with few groups.
    void atMost400GroupsAreListed_data() {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("sections");
        QTest::addColumn<bool>("footer");
        QTest::newRow("400") << 400 << 0 << 400 << false;
        QTest::newRow("401") << 401 << 0 << 400 << true;
        QTest::newRow("unreadable") << 3 << 2 << 3 << false;
    }
    void atMost400GroupsAreListed() {
        QFETCH(int, groups);
        QFETCH(int, unreadable);
        QFETCH(int, sections);
        QFETCH(bool, footer);
        // No scan runs here; the result is built in memory and its paths need not exist.
        AppModel model(memoryStore());
        DuplicateResult result;
        for (int g = 0; g < groups; ++g) {
            DuplicateGroup group;
            // Padding gives each group a distinct digest of 64 characters: group 7 gets 63 zeros
            // and a 7.
            group.digest = QString::number(g).rightJustified(64, '0').toStdString();
            group.logicalSize = 1000;
            for (int f = 0; f < 2; ++f)
                group.files.push_back({.path = "/g" + std::to_string(g) + "/" + std::to_string(f)});
            result.groups.push_back(group);
        }
        // The same path is repeated because only the number of entries matters to the banner.
        result.unreadable.assign(size_t(unreadable), "/x");
        ThumbnailService thumbnails;
        // Declared after the model, result and thumbnails, so it is destroyed before them.
        const DuplicateListModel rows(model, result, thumbnails);
        QCOMPARE(rows.shownGroupCount(), sections);
        // A section is a header and two files, hence three rows: 400 groups give 1200 rows, 401
        // give 1201 with the footer, and the unreadable case gives 1 + 9 = 10.
        QCOMPARE(rows.rowCount(), (unreadable ? 1 : 0) + sections * 3 + (footer ? 1 : 0));
        QCOMPARE(rows.row(0).kind,
                 unreadable ? DuplicateListModel::Kind::banner : DuplicateListModel::Kind::header);
        if (unreadable)
            QCOMPARE(
                rows.data(rows.index(0), Qt::DisplayRole).toString(),
                QStringLiteral("2 files could not be read or changed during the comparison; they are not in "
                               "any group."));
        const DuplicateListModel::Row& last = rows.row(rows.rowCount() - 1);
        // Compared in both directions, so a footer that appears at exactly 400 groups fails as
        // well as one missing at 401.
        QCOMPARE(last.kind == DuplicateListModel::Kind::footer, footer);
        if (footer)
            QCOMPARE(rows.data(rows.index(rows.rowCount() - 1), Qt::DisplayRole).toString(),
                     QStringLiteral("Showing the 400 largest groups of 401."));
    }

private:
    static DuplicateListModel* rows(const DuplicatesScreen& screen) { return screen.rows(); }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
PELX_APP_TEST_MAIN(DuplicatesScreenTest)
#include "DuplicatesScreenTest.moc"
