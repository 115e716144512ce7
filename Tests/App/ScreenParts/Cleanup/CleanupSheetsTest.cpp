// The cleanup preview and results sheets in the main window, against a real model, the real
// deletion engine and the sandbox's own Trash: Return never confirms, every way of closing the
// preview cancels the request, the typed "DELETE" and high-risk rules hold, the preview confirms
// exactly the items it still lists, and the results sheet lists every record, puts one back and
// shows only the report it was opened for.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestMain.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/Cleanup/CleanupPreviewListModel.h"
#include "ScreenParts/Cleanup/CleanupPreviewRowDelegate.h"
#include "ScreenParts/Cleanup/CleanupPreviewSheet.h"
#include "ScreenParts/Cleanup/CleanupResultsListModel.h"
#include "ScreenParts/Cleanup/CleanupResultsRowDelegate.h"
#include "ScreenParts/Cleanup/CleanupResultsRules.h"
#include "ScreenParts/Cleanup/CleanupResultsSheet.h"
#include "Shell/RootWindow.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"

using namespace pelx;

namespace {

// Sixty seconds, for waits on real file operations; the QTRY macros otherwise give up after five.
// It is an upper bound: polling ends as soon as the condition holds.
constexpr int cleanupTimeoutMs = 60'000;

// Shared start options. A case that needs a history on disk replaces storePath before it builds
// its model.
LaunchOptions launch() {
    LaunchOptions options;
    options.storePath = "memory";
    options.skipOnboarding = true;
    return options;
}

/// Files made for one case in a folder of the sandbox home, each a cleanup item as measured.
class Files {
public:
    // The counter goes up before it is used, giving work-1, work-2 and so on. Files are not
    // deleted when the object goes, so each instance needs a folder of its own to keep cases from
    // meeting each other's files.
    Files() : folder_(QDir::homePath() + "/work-" + QString::number(++made_)) { QDir().mkpath(folder_); }

    // Writes the file, then measures it, so the item carries the size found on disk. Risk and size
    // can be chosen; reason and consequence are fixed texts.
    CleanupItem add(const QString& name, Risk risk = Risk::review, int bytes = 4096) {
        const QString path = folder_ + "/" + name;
        QFile file(path);
        // QVERIFY can't be used in a function that returns a value, because it returns without
        // one; qFatal ends the whole run instead.
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        file.write(QByteArray(bytes, 'x'));
        // Closing writes out the buffered bytes. Measuring before this could see a shorter file.
        file.close();
        CleanupItem item;
        item.path = path.toStdString();
        item.category = CleanupCategory::largeFile;
        item.risk = risk;
        item.reason = "Selected for this test.";
        item.consequence = "The item goes to the Trash.";
        item.measurement = Measure::item(item.path).value();
        return item;
    }

private:
    // Shared by all instances, so numbers don't repeat within one run.
    static inline int made_ = 0;
    QString folder_;
};

// Asks the disk and not the model, so it shows what the engine really did.
bool exists(const CleanupItem& item) { return QFile::exists(QString::fromStdString(item.path)); }

} // namespace

// The usual path through a case: select() fills the basket, reviewBasket() opens the preview, the
// confirm button starts the engine and the results sheet appears when it ends. The model is
// declared before the window, so the window is destroyed first. The sandbox's Trash is shared by
// all cases, which makes it matter what an earlier case leaves in it.
class CleanupSheetsTest : public QObject {
    Q_OBJECT

    static CleanupPreviewSheet* previewSheet(const QWidget& window) {
        // Several sheets with this name can be children of the window at once, since a closed one
        // may linger until it is deleted. Only the visible one counts, and null means that no
        // preview is open.
        for (auto* sheet : window.findChildren<CleanupPreviewSheet*>("preview"))
            if (sheet->isVisible()) return sheet;
        return nullptr;
    }

    static CleanupResultsSheet* resultsSheet(const QWidget& window) {
        // Same search as for the preview: a hidden sheet counts as closed.
        for (auto* sheet : window.findChildren<CleanupResultsSheet*>("results"))
            if (sheet->isVisible()) return sheet;
        return nullptr;
    }

    /// Clicks the checkbox of the preview row of `item`, which leaves the item out.
    static void untick(CleanupPreviewSheet& sheet, const CleanupItem& item) {
        auto* list = sheet.findChild<QListView*>("preview.list");
        // The cast holds only while the list uses this model directly; a proxy model in between
        // would make it invalid.
        const auto* rows = static_cast<const CleanupPreviewListModel*>(list->model());
        const int row = rows->rowOf(item.path);
        // Returns from this helper only. The calling case continues with the failure recorded.
        QVERIFY(row >= 0);
        // The checkbox is drawn by the row delegate and is not a widget, so the click goes to the
        // viewport at the place the delegate reports for this row.
        const QRect shown = list->visualRect(rows->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          CleanupPreviewRowDelegate::checkboxRect(shown).center());
        // An item left out disappears from the list; rowOf() then gives -1. Waiting for that lets
        // callers check the button's text right after the call.
        QTRY_COMPARE(rows->rowOf(item.path), -1);
    }

    static QStringList recordPaths(const CleanupResultsSheet& sheet) {
        const auto* rows =
            static_cast<const CleanupResultsListModel*>(sheet.findChild<QListView*>("results.list")->model());
        // Paths come in list order. Callers that don't care about the order sort them first.
        QStringList paths;
        for (int row = 0; row < rows->rowCount(); ++row)
            paths << QString::fromStdString(rows->record(row).path);
        return paths;
    }

    // Found by object name, because its text changes with the plan: "Move 2 Items to Trash" or
    // "Delete Permanently".
    static QPushButton* confirmButton(const QWidget& sheet) {
        return sheet.findChild<QPushButton*>("preview.confirm");
    }

private slots:
    // Qt Test calls this first and then runs the case of the same name once per row, here for
    // three ways of closing.
    void returnNeverConfirmsAndEveryWayOfClosingCancels_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("window close") << "close";
    }

    void returnNeverConfirmsAndEveryWayOfClosingCancels() {
        QFETCH(QString, way);
        Files files;
        const CleanupItem first = files.add("first.bin");
        const CleanupItem second = files.add("second.bin");
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // select() puts the items into the basket and reviewBasket() turns the basket into a
        // request. The sheet is looked up without polling, so it must be open when reviewBasket()
        // returns.
        model.select({first, second});
        model.reviewBasket();
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        QVERIFY(sheet->isModal());
        // Remembered so that the check after the key presses also notices a request that was
        // replaced by another.
        const std::string id = model.preview()->id;

        // No button is a default button, so Return has nothing to press, wherever the focus is.
        for (const QPushButton* button : sheet->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
            // Checked separately from the default flag: a push button inside a QDialog is
            // auto-default unless told otherwise, and would then take Return whenever it has the
            // focus.
            QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
        }
        // The button must be enabled here. Were it disabled, the key presses below would prove
        // nothing.
        QVERIFY(confirmButton(*sheet)->isEnabled());
        confirmButton(*sheet)->setFocus();
        // Return and the keypad's Enter go to the focused confirm button, then Return goes to the
        // sheet itself.
        QTest::keyClick(confirmButton(*sheet), Qt::Key_Return);
        QTest::keyClick(confirmButton(*sheet), Qt::Key_Enter);
        QTest::keyClick(sheet, Qt::Key_Return);
        // Lets a queued confirmation run, if there were one, before the request is checked.
        QCoreApplication::processEvents();
        QVERIFY(model.preview().has_value());
        QCOMPARE(model.preview()->id, id);
        QVERIFY(!model.cleaning());
        QVERIFY(exists(first) && exists(second));

        if (way == "Cancel")
            QTest::mouseClick(sheet->findChild<QPushButton*>("preview.cancel"), Qt::LeftButton);
        if (way == "Escape") QTest::keyClick(sheet, Qt::Key_Escape);
        if (way == "close") sheet->close();
        // The request must be gone as soon as the sheet is closed, whichever way was used. The
        // sheet itself may take a little longer to disappear, so that is polled.
        QVERIFY(!model.preview().has_value());
        QTRY_VERIFY(previewSheet(window) == nullptr);
        QVERIFY(!model.cleaning());
        QVERIFY(exists(first) && exists(second));
        QCOMPARE(model.basket().size(), size_t{2}); // cancelling keeps the selection
    }

    void aPermanentDeletionNeedsExactlyDELETE_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        // Each refused row differs from the word in one respect: nothing typed, letter case, a
        // blank before or after, or a letter short. Surrounding blanks are therefore not trimmed.
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("lower case") << "delete" << false;
        QTest::newRow("leading blank") << " DELETE" << false;
        QTest::newRow("trailing blank") << "DELETE " << false;
        QTest::newRow("partial") << "DELET" << false;
        QTest::newRow("exact") << "DELETE" << true;
    }

    void aPermanentDeletionNeedsExactlyDELETE() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        Files files;
        // An ordinary file in the work folder described as a Trash item. The request is built from
        // the items handed over, and since nothing gets confirmed here the file stays where it is.
        TrashItem trashed;
        trashed.path = files.add("in-trash.bin").path;
        trashed.measurement = Measure::item(trashed.path).value();
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.reviewEmptyTrash({trashed});
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        QCOMPARE(confirmButton(*sheet)->text(), QStringLiteral("Delete Permanently"));
        auto* field = sheet->findChild<QLineEdit*>("preview.type");
        QVERIFY(field != nullptr);
        QCOMPARE(field->placeholderText(), QStringLiteral("DELETE"));
        // Checked before any typing, so the last row shows the word itself enabling the button.
        QVERIFY(!confirmButton(*sheet)->isEnabled());

        // Sends the characters one at a time, as a user would, so the sheet passes through every
        // partial word on the way.
        QTest::keyClicks(field, typed);
        QCOMPARE(confirmButton(*sheet)->isEnabled(), enabled);
        // Return in the field confirms nothing, even once the word is right.
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(model.preview().has_value());
        // The request still holds its item and the item is still on disk, in the row with the
        // right word as well.
        QVERIFY(exists(model.preview()->plan.items().front()));
    }

    // Whether the acknowledgement is needed depends on the items still listed, not on those the
    // sheet was opened with.
    void aHighRiskPlanNeedsTheAcknowledgementUntilItsHighRiskItemIsLeftOut() {
        Files files;
        const CleanupItem risky = files.add("risky.bin", Risk::high);
        const CleanupItem a = files.add("a.bin", Risk::low);
        const CleanupItem b = files.add("b.bin", Risk::review);
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One high-risk item among three is enough to ask for the acknowledgement.
        model.select({risky, a, b});
        model.reviewBasket();
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        auto* acknowledge = sheet->findChild<QCheckBox*>("preview.acknowledge");
        QVERIFY(acknowledge->isVisible());
        QVERIFY(!confirmButton(*sheet)->isEnabled());
        // Ticking enables the button and unticking disables it again, so the tick is read at each
        // change and not just once.
        acknowledge->click();
        QVERIFY(confirmButton(*sheet)->isEnabled());
        acknowledge->click();
        QVERIFY(!confirmButton(*sheet)->isEnabled());

        // The box is unticked at this point. The button can therefore become enabled only because
        // the high-risk item has left the list, not through an old tick.
        untick(*sheet, risky);
        QVERIFY(!acknowledge->isVisible());
        QVERIFY(confirmButton(*sheet)->isEnabled());
        // Three items less the one left out.
        QCOMPARE(confirmButton(*sheet)->text(), QStringLiteral("Move 2 Items to Trash"));
    }

    /// Before confirmation the preview says when no report of the cleanup can be kept: the
    /// history cannot be written and no new file can be made in its folder. The items still go
    /// to the Trash.
    void thePreviewSaysWhenNoReportCanBeKept_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("said");
        // The three stores resolve inside a temporary folder: a file that doesn't exist yet, an
        // existing file full of "x" that is no database, and a path whose parent is a plain file,
        // so no folder can be made there. Only the last one must bring up the notice.
        QTest::newRow("writable history") << "history.sqlite" << false;
        QTest::newRow("unopenable history in a writable folder") << "garbage.sqlite" << false;
        QTest::newRow("folder that cannot be made") << "plain/history.sqlite" << true;
    }

    void thePreviewSaysWhenNoReportCanBeKept() {
        QFETCH(QString, store);
        QFETCH(bool, said);
        // Declared before the model, so the folder is removed only after the model that keeps its
        // history there is gone.
        const QTemporaryDir folder;
        QFile garbage(folder.filePath("garbage.sqlite"));
        // Comparing the written length too makes sure the file really has its content; an empty
        // file would be a different situation.
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(4096, 'x')) == 4096);
        garbage.close();
        QFile plain(folder.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("x") == 1);
        plain.close();
        Files files;
        const CleanupItem item = files.add("reported-or-not.bin");
        LaunchOptions options = launch();
        // Replaces the shared options' store with this row's path. It has to happen before the
        // model is built from them.
        options.storePath = folder.filePath(store).toStdString();
        AppModel model(options);
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.select({item});
        model.reviewBasket();
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        const auto* notice = sheet->findChild<QWidget*>("preview.noReport");
        // A notice that was never created and one that is hidden both count as not said.
        QCOMPARE(notice != nullptr && notice->isVisible(), said);
        // The notice informs and doesn't block: the cleanup is confirmed in all three rows.
        QVERIFY(confirmButton(*sheet)->isEnabled());
        QTest::mouseClick(confirmButton(*sheet), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(model.lastReport().has_value(), cleanupTimeoutMs);
        // A copy, so that it stays the same while the model puts the item back.
        const DeletionReport report = *model.lastReport();
        QCOMPARE(report.count(DeletionStatus::movedToTrash), 1);
        QVERIFY(!exists(item));
        // Put back, so the Trash holds no more than before for the cases after this one.
        model.restore(report.records.front(), report);
        // Putting back finishes later than the call, so the file's return is polled.
        QTRY_VERIFY(exists(item));
    }

    void theItemsTileCountsTheFilesInThePluralTheirNumberTakes_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("spoken");
        // First the number of items, then the number of files. Each item is a single file, so the
        // two figures agree and only the noun's form changes.
        QTest::newRow("one") << 1 << "Items, 1, 1 file";
        QTest::newRow("three") << 3 << "Items, 3, 3 files";
    }

    void theItemsTileCountsTheFilesInThePluralTheirNumberTakes() {
        QFETCH(int, count);
        QFETCH(QString, spoken);
        Files files;
        std::vector<CleanupItem> items;
        // The index keeps the names apart; the same name twice would overwrite one file and list
        // it twice.
        for (int i = 0; i < count; ++i) items.push_back(files.add(QString("file-%1.bin").arg(i)));
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.select(items);
        model.reviewBasket();
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        QStringList tiles;
        // Collects the accessible names, which is what assistive technology reads out, so the
        // label, the figure and the detail are checked as one text.
        for (const QWidget* tile : sheet->findChild<QWidget*>("preview.tiles")->findChildren<QWidget*>())
            tiles << tile->accessibleName();
        QVERIFY2(tiles.contains(spoken), qPrintable(tiles.join(" | ")));
    }

    // The sheet asks for the running applications again whenever it changes, so its warning
    // follows programs started or quit while it is open.
    void theRunningApplicationsAreReadAgainWhenTheSheetChanges() {
        Files files;
        CleanupItem cache = files.add("editor-cache", Risk::high);
        // High risk gives the sheet its acknowledgement box, and clicking that box is the change
        // that triggers a new reading. closeFirst names the application that should be quit first.
        cache.closeFirst = {"org.example.Editor"};
        const CleanupItem other = files.add("other.bin", Risk::low);
        std::set<std::string> running;
        ModelServices services;
        // Captures the set by reference, so each call returns its content at that moment. The set
        // is declared before the model and so outlives it.
        services.runningApplications = [&running] { return running; };
        AppModel model(launch(), services);
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.select({cache, other});
        model.reviewBasket();
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        // Looked up anew at every use. A change may rebuild the sheet's content, and a pointer
        // kept from before could then refer to a deleted widget.
        const auto banner = [&] { return sheet->findChild<QWidget*>("preview.running"); };
        // Nothing is running yet, so there is no banner at all.
        QVERIFY(banner() == nullptr);

        // The editor starts while the sheet is open; ticking the acknowledgement shows it.
        running = {"org.example.Editor"};
        sheet->findChild<QCheckBox*>("preview.acknowledge")->click();
        QVERIFY(banner() != nullptr);
        QVERIFY(confirmButton(*sheet)->isEnabled()); // the tick survived the new showing
        // Quit again: the banner goes at the next change.
        running.clear();
        sheet->findChild<QCheckBox*>("preview.acknowledge")->click();
        // The click has unticked the box, which is another change. The old banner may be deleted
        // later than that, so being hidden counts as well as being gone.
        QTRY_VERIFY(banner() == nullptr || !banner()->isVisible());
    }

    // One run through the whole way: leave an item out, move two to the Trash, put one back, then
    // empty the Trash of the other. Each stage starts from the files the one before left behind,
    // so the order of the blocks matters.
    void theRoadConfirmsTheListedItemsPutsOneBackAndEmptiesTheTrash() {
        Files files;
        const CleanupItem kept = files.add("kept.bin");
        const CleanupItem first = files.add("first.bin", Risk::review, 8192);
        const CleanupItem second = files.add("second.bin", Risk::low);
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.select({kept, first, second});
        model.reviewBasket();
        CleanupPreviewSheet* sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        QCOMPARE(confirmButton(*sheet)->text(), QStringLiteral("Move 3 Items to Trash"));
        untick(*sheet, kept);
        // The text is read right after the row has gone, so the count has to follow the list.
        QCOMPARE(confirmButton(*sheet)->text(), QStringLiteral("Move 2 Items to Trash"));

        QTest::mouseClick(confirmButton(*sheet), Qt::LeftButton);
        // The request is used up as soon as it is confirmed, while the files are still being
        // moved.
        QVERIFY(!model.preview().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(resultsSheet(window) != nullptr, cleanupTimeoutMs);
        CleanupResultsSheet* results = resultsSheet(window);
        // Exactly the two items still listed went, the one left out stayed.
        QStringList paths = recordPaths(*results);
        // Sorted, because this check is about which items went, not about the order of their
        // records.
        paths.sort();
        QCOMPARE(paths,
                 (QStringList{QString::fromStdString(first.path), QString::fromStdString(second.path)}));
        QVERIFY(!exists(first) && !exists(second));
        QVERIFY(exists(kept));
        QCOMPARE(model.lastReport()->count(DeletionStatus::movedToTrash), 2);
        // A tile exists only for an outcome that occurred: two items were moved and none was
        // skipped.
        QVERIFY(results->findChild<QWidget*>("results.tile.movedToTrash") != nullptr);
        QVERIFY(results->findChild<QWidget*>("results.tile.skipped") == nullptr);
        // Items now lie in the Trash, which is what the banner is about.
        QVERIFY(results->findChild<QWidget*>("results.trashBanner") != nullptr);

        // Put the first one back from its row.
        auto* list = results->findChild<QListView*>("results.list");
        const auto* rows = static_cast<const CleanupResultsListModel*>(list->model());
        // "Put back" is painted by the delegate, so its place comes from the delegate and the
        // row's rectangle, as with the preview's checkbox.
        const auto* delegate = static_cast<const CleanupResultsRowDelegate*>(list->itemDelegate());
        const int row = rows->rowOf(first.path);
        QVERIFY(row >= 0);
        // Confirms that the record can be put back before clicking, so a click without effect
        // can't be blamed on the rule.
        QVERIFY(CleanupResultsRules::canPutBack(rows->record(row)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          delegate->putBackRect(list->visualRect(rows->index(row))).center());
        // The file's return and the record's mark are waited for separately, since they needn't
        // happen at the same moment.
        QTRY_VERIFY(exists(first));
        QVERIFY(!exists(second));
        // The row number is asked for again each time instead of reusing the old one, so the check
        // holds even if the rows were rebuilt.
        QTRY_VERIFY(rows->record(rows->rowOf(first.path)).restored);
        const DeletionRecord& restored = rows->record(rows->rowOf(first.path));
        QVERIFY(CleanupResultsListModel::outcome(restored).startsWith(QStringLiteral("Put back — ")));
        // Once restored, the same record can't be put back a second time.
        QVERIFY(!CleanupResultsRules::canPutBack(restored));
        QVERIFY(!model.errorMessage().has_value());

        // Done closes the sheet through the model.
        QTest::mouseClick(results->findChild<QPushButton*>("results.done"), Qt::LeftButton);
        // The model's flag drops at once; the sheet follows and is polled.
        QVERIFY(!model.showResults());
        QTRY_VERIFY(resultsSheet(window) == nullptr);

        // The second item is in the sandbox's Trash: emptying it takes the typed "DELETE".
        // A reload still running from before the put-back may list both; list it afresh.
        QTRY_VERIFY_WITH_TIMEOUT(model.trashPhase() == TaskPhase::done(), cleanupTimeoutMs);
        // Starts a fresh listing once the earlier load is done, so the result can't date from
        // before the file was put back.
        model.loadTrash(true);
        QTRY_VERIFY_WITH_TIMEOUT(model.trashPhase() == TaskPhase::done(), cleanupTimeoutMs);
        std::vector<TrashItem> trashed;
        // The model groups the Trash by location; emptying takes one flat list of items.
        for (const TrashLocation& location : model.trash())
            for (const TrashItem& entry : location.items) trashed.push_back(entry);
        // Just second.bin. This relies on the cases before this one leaving nothing in the
        // sandbox's Trash, so a new case placed earlier has to put back whatever it moves there.
        QCOMPARE(trashed.size(), size_t{1});
        model.reviewEmptyTrash(trashed);
        // The earlier preview is closed, so the pointer is replaced by the new sheet's before it
        // is used again.
        sheet = previewSheet(window);
        QVERIFY(sheet != nullptr);
        auto* field = sheet->findChild<QLineEdit*>("preview.type");
        QTest::keyClicks(field, "delete");
        QVERIFY(!confirmButton(*sheet)->isEnabled());
        // Typed characters are added to what is there. Without clearing, the field would read
        // "deleteDELETE" and the button would stay disabled.
        field->clear();
        QTest::keyClicks(field, "DELETE");
        QTest::mouseClick(confirmButton(*sheet), Qt::LeftButton);
        // The first results sheet was seen to close above, so a visible one now belongs to the
        // emptying.
        QTRY_VERIFY_WITH_TIMEOUT(resultsSheet(window) != nullptr, cleanupTimeoutMs);
        // The model's last report has been replaced by that of the emptying, which its permanent
        // mode confirms.
        const DeletionReport& emptied = *model.lastReport();
        QCOMPARE(emptied.mode, DeletionMode::permanent);
        QCOMPARE(emptied.count(DeletionStatus::permanentlyDeleted), 1);
        QVERIFY(!QFile::exists(QString::fromStdString(trashed.front().path)));
        QVERIFY(exists(first) && exists(kept)); // what was put back and left out stays
        results = resultsSheet(window);
        QVERIFY(results->findChild<QWidget*>("results.tile.permanentlyDeleted") != nullptr);
        // A permanent deletion leaves nothing in the Trash, so there is no banner, and its record
        // can't be put back.
        QVERIFY(results->findChild<QWidget*>("results.trashBanner") == nullptr);
        QVERIFY(!CleanupResultsRules::canPutBack(emptied.records.front()));
    }

    // Stops the engine at the earliest moment and checks that items it never reached stay on disk
    // and still get a record.
    void stopLeavesEveryItemNotReachedAndTheResultsSayStopped() {
        Files files;
        std::vector<CleanupItem> items;
        for (int i = 0; i < 5; ++i) items.push_back(files.add(QStringLiteral("item-%1.bin").arg(i)));
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The overlay exists from the window's start and stays hidden until a cleanup runs.
        auto* overlay = window.findChild<QWidget*>("cleaningOverlay");
        QVERIFY(overlay != nullptr && !overlay->isVisible());
        // The overlay follows the model; Stop pressed as it appears stops the engine before its
        // first item.
        QList<bool> shown;
        // Qt calls slots in the order they were connected. This connection comes after the window
        // was built, so a handler the window connected before has already updated the overlay when
        // its visibility is noted here.
        connect(&model, &AppModel::cleaningChanged, this, [&] {
            shown << overlay->isVisible();
            // The signal comes both at the start and at the end; only the start may press Stop.
            if (model.cleaning())
                QTest::mouseClick(overlay->findChild<QPushButton*>("cleaningOverlay.stop"), Qt::LeftButton);
        });
        model.select(items);
        model.reviewBasket();
        QTest::mouseClick(confirmButton(*previewSheet(window)), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(resultsSheet(window) != nullptr, cleanupTimeoutMs);
        // One entry for each signal: visible when the cleaning starts, hidden when it ends. A
        // third entry would mean an extra change in between.
        QCOMPARE(shown, (QList<bool>{true, false}));

        const DeletionReport& report = *model.lastReport();
        QVERIFY(report.cancelled);
        // Each of the five items has a skipped record, so the report accounts for the whole plan
        // even though nothing was moved.
        QCOMPARE(report.count(DeletionStatus::skipped), 5);
        for (const CleanupItem& item : items) QVERIFY(exists(item));
        CleanupResultsSheet* results = resultsSheet(window);
        QCOMPARE(results->findChild<QLabel*>("results.title")->text(), QStringLiteral("Cleanup stopped"));
        // The same rule as after a full run: only skipped items occurred, so only their tile
        // exists, and without anything in the Trash there is no banner.
        QVERIFY(results->findChild<QWidget*>("results.tile.skipped") != nullptr);
        QVERIFY(results->findChild<QWidget*>("results.tile.movedToTrash") == nullptr);
        QVERIFY(results->findChild<QWidget*>("results.trashBanner") == nullptr);
    }

    /// Closing the window while a cleanup runs asks first. Keep cleaning changes nothing; Stop and
    /// quit stops the engine (here before its first item: every item stays, reported skipped)
    /// and closes the window.
    void closingDuringACleanupAsksFirst() {
        Files files;
        std::vector<CleanupItem> items;
        for (int i = 0; i < 3; ++i) items.push_back(files.add(QStringLiteral("item-%1.bin").arg(i)));
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Finds the question only while it is visible, so an answered one that still exists counts
        // as not asked.
        const auto question = [&window]() -> QMessageBox* {
            for (auto* open : window.findChildren<QMessageBox*>("quitQuestion"))
                if (open->isVisible()) return open;
            return nullptr;
        };
        QStringList seen;
        // Everything below happens as the cleanup starts, before its engine reaches an item.
        connect(&model, &AppModel::cleaningChanged, this, [&] {
            // The signal also comes when the cleanup ends. Without this check the whole exchange
            // would run again, with no question to click on.
            if (!model.cleaning()) return;
            // The close is refused while the cleanup runs: the window stays open and the question
            // appears instead.
            window.close();
            seen << (window.isVisible() ? "open" : "closed") << (question() ? "asked" : "not asked");
            // Keep cleaning takes the question away and leaves the window open.
            QTest::mouseClick(question()->findChild<QPushButton*>("quitQuestion.keep"), Qt::LeftButton);
            seen << (window.isVisible() ? "open" : "closed") << (question() ? "asked" : "not asked");
            // Closing again has to ask again; the earlier answer isn't remembered.
            window.close();
            // The default button is the one that keeps cleaning, so Return can't stop the cleanup
            // by accident.
            QCOMPARE(question()->defaultButton()->objectName(), QStringLiteral("quitQuestion.keep"));
            QTest::mouseClick(question()->findChild<QPushButton*>("quitQuestion.stop"), Qt::LeftButton);
            // Stop and quit closes the window right away, without waiting for the engine to
            // finish.
            seen << (window.isVisible() ? "open" : "closed");
        });
        model.select(items);
        model.reviewBasket();
        QTest::mouseClick(confirmButton(*previewSheet(window)), Qt::LeftButton);
        // Compared without polling, because the exchange takes place inside the signal sent while
        // the confirm button is being clicked. The first two entries follow the first close, the
        // next two the answer to keep, and the last one the answer to stop.
        QCOMPARE(seen, (QStringList{"open", "asked", "open", "not asked", "closed"}));
        // The engine still has to wind down after the window has closed. The report is read only
        // after that.
        QTRY_VERIFY_WITH_TIMEOUT(!model.cleaning(), cleanupTimeoutMs);
        const DeletionReport& report = *model.lastReport();
        QVERIFY(report.cancelled);
        QCOMPARE(report.count(DeletionStatus::skipped), 3);
        for (const CleanupItem& item : items) QVERIFY(exists(item));
    }

    /// A record put back reads that it is back, and the header counts what is still in the
    /// Trash: "Moved to Trash" and the banner leave it out for a "Put back" tile.
    void aRecordPutBackLeavesTheTrashCountsAndSaysItIsBack() {
        // Path and Trash path are made from the byte count, 1000 giving "/tmp/item1000". Records
        // in one row therefore need different sizes, or looking one up by path would find another.
        const auto record = [](DeletionStatus status, int64_t bytes, bool restored) {
            DeletionRecord made;
            made.path = "/tmp/item" + std::to_string(bytes);
            made.status = status;
            made.detail =
                status == DeletionStatus::movedToTrash ? L("In the Trash until it is emptied.") : "";
            made.trashPath = "/tmp/trash" + std::to_string(bytes);
            made.allocatedSize = bytes;
            made.restored = restored;
            return made;
        };
        using S = DeletionStatus;
        using Tiles = std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>>;
        // Tiles pair a name with its count and bytes, in display order. An empty banner value
        // means that no banner may appear.
        struct Row {
            const char* name;
            std::vector<DeletionRecord> records;
            Tiles tiles;
            std::optional<int64_t> banner;
        };
        // In the mixed row 1000 + 4000 = 5000 bytes are still in the Trash, the 2000 put back move
        // to their own tile, and the 8000 skipped count in neither. With everything put back, the
        // "movedToTrash" tile and the banner both go.
        const std::vector<Row> rows = {
            {"none put back",
             {record(S::movedToTrash, 1000, false), record(S::movedToTrash, 2000, false)},
             {{"movedToTrash", {2, 3000}}},
             3000},
            {"one of three put back",
             {record(S::movedToTrash, 1000, false), record(S::movedToTrash, 2000, true),
              record(S::skipped, 8000, false), record(S::movedToTrash, 4000, false)},
             {{"movedToTrash", {2, 5000}}, {"putBack", {1, 2000}}, {"skipped", {1, 8000}}},
             5000},
            {"all put back",
             {record(S::movedToTrash, 1000, true), record(S::movedToTrash, 2000, true)},
             {{"putBack", {2, 3000}}},
             std::nullopt},
        };
        // One model serves all rows; setOperations() gives it the current row's report each time.
        AppModel model(launch());
        for (const Row& row : rows) {
            DeletionReport report;
            // A new id for each row, so the sheet can't pick up the report of the row before.
            report.id = DeletionReport::newId();
            report.records = row.records;
            Tiles tiles;
            for (const CleanupResultsRules::ResultTile& tile : CleanupResultsRules::tiles(report))
                tiles.push_back({tile.name, {tile.count, tile.allocated}});
            // The vectors are compared whole, so an extra tile, a wrong sum or a different order
            // each fail.
            QVERIFY2(tiles == row.tiles, row.name);

            // The report must be among the operations before the sheet is built, since the sheet
            // is given only the id and looks the report up.
            model.setOperations({report});
            // The sheet is never shown, so the checks below ask whether a widget exists and not
            // whether it is visible.
            const CleanupResultsSheet sheet(report.id, model);
            for (const auto& [name, figures] : row.tiles)
                QVERIFY2(sheet.findChild<QWidget*>(QStringLiteral("results.tile.") + qt(name)) != nullptr,
                         row.name);
            const auto* banner = sheet.findChild<QWidget*>("results.trashBanner");
            QVERIFY2((banner != nullptr) == row.banner.has_value(), row.name);
            if (banner) {
                const QStringList texts = [&] {
                    QStringList found;
                    for (const QLabel* label : banner->findChildren<QLabel*>()) found << label->text();
                    return found;
                }();
                // Only the beginning is pinned: the first label must open with the amount, such as
                // the 5000 bytes of the mixed row.
                QVERIFY2(
                    texts.join('|').startsWith(qt(ByteFormat::string(*row.banner) + " is now in the Trash")),
                    qPrintable(texts.join('|')));
            }
            const auto* list = sheet.findChild<QListView*>("results.list");
            const auto* shown = static_cast<const CleanupResultsListModel*>(list->model());
            for (const DeletionRecord& each : row.records) {
                const QString line = CleanupResultsListModel::outcome(shown->record(shown->rowOf(each.path)));
                // A record put back gets a fixed line in place of its stored detail, which would
                // still say that it is in the Trash. The others show their status title and their
                // own detail.
                QCOMPARE(line, each.restored ? QStringLiteral("Put back — Back in its original location.")
                                             : qt(title(each.status) + " — " + each.detail));
            }
        }
    }

    // Asks the lookup rule directly first, then opens real sheets on a model that has a last
    // report.
    void theResultsShowOnlyTheReportTheyWereOpenedFor() {
        // Two reports that can be told apart by id; only the later one holds a record.
        DeletionReport older;
        older.id = DeletionReport::newId();
        DeletionReport last;
        last.id = DeletionReport::newId();
        DeletionRecord record;
        record.path = "/x";
        last.records.push_back(record);
        const std::string unknown = DeletionReport::newId();
        struct Row {
            const char* name;
            std::vector<DeletionReport> operations;
            std::optional<DeletionReport> lastReport;
            std::string id;
            std::optional<std::string> shown;
        };
        // A report is found among the operations, or as the last report if its id matches. In the
        // third row both sources hold a report, but neither has the id asked for, so the result is
        // empty and not the nearest one.
        const std::vector<Row> rows = {
            {"listed", {last, older}, last, older.id, older.id},
            {"last report under its own id", {}, last, last.id, last.id},
            {"last report under another id", {older}, last, unknown, std::nullopt},
            {"nothing", {}, std::nullopt, unknown, std::nullopt},
        };
        for (const Row& row : rows) {
            const std::optional<DeletionReport> found =
                CleanupResultsRules::findReport(row.operations, row.lastReport, row.id);
            QVERIFY2(found.has_value() == row.shown.has_value(), row.name);
            // When something is found it must carry the expected id, not merely be some report.
            if (found) QCOMPARE(found->id, *row.shown);
        }

        // The sheet for an id that no report has shows its empty state once the history said it
        // holds none, never the last report.
        Files files;
        // A real cleanup gives the model a last report, which the sheet for the unknown id could
        // wrongly fall back to. The file stays in the sandbox's Trash afterwards; as this is the
        // last case, no later count of the Trash sees it.
        const CleanupItem item = files.add("gone.bin");
        AppModel model(launch());
        RootWindow window(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.select({item});
        model.reviewBasket();
        QTest::mouseClick(confirmButton(*previewSheet(window)), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(model.lastReport().has_value(), cleanupTimeoutMs);
        CleanupResultsSheet other(unknown, model);
        // Checked right after construction: until the history has answered, the sheet says that it
        // is reading and doesn't yet claim that there is nothing.
        QVERIFY(other.findChild<QWidget*>("results.reading") != nullptr);
        QTRY_VERIFY(other.findChild<QWidget*>("results.empty") != nullptr);
        QTRY_VERIFY(other.findChild<QWidget*>("results.reading") == nullptr);
        // The header belongs to a shown report, so its absence means that the last report didn't
        // slip in.
        QVERIFY(other.findChild<QWidget*>("results.header") == nullptr);
        // The counterpart with the id that exists: it has its header at once, without waiting for
        // the history, and lists the one item that was moved.
        CleanupResultsSheet own(model.lastReport()->id, model);
        QVERIFY(own.findChild<QWidget*>("results.header") != nullptr);
        QCOMPARE(recordPaths(own), QStringList{QString::fromStdString(item.path)});
    }
};

PELX_APP_TEST_MAIN(CleanupSheetsTest)
#include "CleanupSheetsTest.moc"
