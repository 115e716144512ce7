// The storage history screen against a real model (history in memory, sandbox home): the
// period, y range and point reduction of the chart, the figures under it, watched folders added
// through the folder chooser and measured, and stored cleanup runs opened in the screen's sheet.
#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "AppTestMain.h"
#include "Base/Utf8.h"
#include "DesignSystem/Components/StatTile.h"
#include "Features/History/HistoryChart.h"
#include "Features/History/HistoryOperationsCard.h"
#include "Features/History/HistoryScreen.h"
#include "Features/History/HistorySeries.h"
#include "Model/AppModel.h"
#include "Persistence/HistoryStore.h"
#include "SafeDeletion/DeletionStatus.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "Support/SavedLocalizer.h"

using namespace pelx;
using namespace std::chrono_literals;

namespace {

// Checks the storage history in two layers. The first tests call the series, size and summary
// functions directly with hand-built samples and reports. The later ones build an AppModel, put a
// HistoryScreen on it, and drive the screen by clicking widgets found through their object names.
// Samples and runs reach the screen through the model, either set directly or read from a history
// file, and the checks read back tiles, rows and sheets. Work that finishes in the background is
// awaited with the QTRY macros, while plain checks cover what must hold at once.
LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

// The last two fields are the capacity, fixed at 1 TB, and the free space, so used() gives back
// exactly the number passed in. For 400 GB used the sample stores 600 GB free.
VolumeSample sampleAt(Date date, int64_t used) {
    return VolumeSample{date, "vol", "Disk", 1'000'000'000'000, 1'000'000'000'000 - used};
}

/// `count` samples `step` apart ending now, used space growing by `growth` per sample.
std::vector<VolumeSample> series(int count, std::chrono::seconds step, int64_t growth = 1'000'000) {
    // The clock is read once, so the spacing is exact. The oldest sample comes first: series(3,
    // 12h) gives samples 24 h, 12 h and 0 h old, with 400.000, 400.001 and 400.002 GB used.
    const Date now = std::chrono::system_clock::now();
    std::vector<VolumeSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(sampleAt(now - step * (count - 1 - i), 400'000'000'000 + growth * i));
    return samples;
}

// Builds a finished run with one record per status, in the order given. An empty list gives a run
// without records.
DeletionReport reportWith(std::vector<DeletionStatus> statuses,
                          DeletionMode mode = DeletionMode::moveToTrash) {
    DeletionReport report;
    // The counter lives as long as the process, so no two reports share an id, even across tests.
    // The number is padded to 12 digits: the first id ends in 000000000001.
    static int next = 0;
    report.id = "00000000-0000-0000-0000-" + QString::number(++next).rightJustified(12, '0').toStdString();
    report.started = std::chrono::system_clock::now();
    report.finished = report.started;
    report.mode = mode;
    for (size_t i = 0; i < statuses.size(); ++i) {
        DeletionRecord record;
        record.path = "/tmp/item" + std::to_string(i);
        record.status = statuses[i];
        // Every item has the same size, so a total shows how many items were counted: two items
        // make 2000 bytes, one makes 1000.
        record.allocatedSize = 1000;
        report.records.push_back(record);
    }
    return report;
}

// Gives 0 both for a folder that was never measured and for one with an empty list, so it can be
// polled before the first measurement arrives.
size_t samplesOf(const AppModel& model, const std::string& path) {
    const auto entry = model.folderSamples().find(path);
    return entry == model.folderSamples().end() ? 0 : entry->second.size();
}

// Reads a tile through its accessible name, which carries title, value and caption together, such
// as "Samples, 2". A missing tile gives an empty string, so the caller's contains() check fails
// instead of dereferencing null.
QString tileText(const QWidget& screen, const char* name) {
    auto* tile = screen.findChild<StatTile*>(QStringLiteral("history.tile.") + name);
    return tile ? tile->accessibleName() : QString();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Tests with a screen declare the model before it: the screen is built on a
// reference to the model and must be destroyed first.
class HistoryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void thePeriodKeepsTheSamplesFromItsCutOff() {
        // The same instant dates the samples and is passed as the end of the period. Reading the
        // clock again for the cut-off would push the sample at exactly 86,400 s out of the day.
        const Date now = std::chrono::system_clock::now();
        const std::vector<VolumeSample> samples{sampleAt(now - 86'401s, 1), sampleAt(now - 86'400s, 2),
                                                sampleAt(now - 10s, 3)};
        // A period of 0 days means no limit, so even the oldest sample stays.
        QCOMPARE(HistorySeries::inPeriod(samples, 0, now).size(), size_t(3));
        const auto day = HistorySeries::inPeriod(samples, 1, now);
        QCOMPARE(day.size(), size_t(2)); // the sample exactly at the cut-off counts
        // The samples carry 1, 2 and 3 bytes used as labels. A 2 in front shows that the one
        // 86,401 s old was dropped and that the order was kept.
        QCOMPARE(day.front().used(), int64_t(2));
        QCOMPARE(HistorySeries::inPeriod(samples, 7, now).size(), size_t(3));
    }

    void theYRangeIsPaddedByAtLeastFiftyMegabytes() {
        const Date now = std::chrono::system_clock::now();
        const std::vector<VolumeSample> flat{sampleAt(now, 7'000'000'000), sampleAt(now + 1s, 7'000'000'000)};
        const auto domain = HistorySeries::usedDomain(flat);
        // A flat series has no span of its own, so the minimum padding applies on both sides:
        // 7,000 MB becomes 6,950 to 7,050 MB.
        QCOMPARE(domain.low, 6'950'000'000.0);
        QCOMPARE(domain.high, 7'050'000'000.0);
        const std::vector<VolumeSample> wide{sampleAt(now, 0), sampleAt(now + 1s, 1'000'000'000)};
        // With a span of 1 GB the padding is 150 MB, 15 percent of the span and above the minimum.
        // The lower end is not clamped at zero, although used space cannot be negative.
        QCOMPARE(HistorySeries::usedDomain(wide).low, -150'000'000.0);
    }

    void reductionKeepsEveryColumnsExtremes() {
        // A year of 15-minute samples with one spike and one dip between the kept slices' ends.
        std::vector<HistorySeries::Point> points;
        // 365 days of 96 samples make 35,040 points, 900,000 ms apart. The y values stay between
        // 1000 and 1006, so the two outliers set below are the only extremes that stand out.
        for (int i = 0; i < 35'040; ++i) points.push_back({i * 900'000.0, 1000.0 + (i % 7)});
        points[12'345].y = 99'999;
        points[23'456].y = -5;
        const auto reduced = HistorySeries::reducedToColumns(points, 800);
        // Each of the 800 columns may keep up to four points, so at most 3,200 of the 35,040
        // remain.
        QVERIFY(reduced.size() <= 800 * 4);
        // The points must stay in x order, or a line drawn through them would run backwards. Equal
        // x values would pass this check.
        QVERIFY(std::is_sorted(reduced.begin(), reduced.end(), [](auto a, auto b) { return a.x < b.x; }));
        QCOMPARE(reduced.front(), points.front());
        QCOMPARE(reduced.back(), points.back());
        QVERIFY(std::find(reduced.begin(), reduced.end(), points[12'345]) != reduced.end());
        QVERIFY(std::find(reduced.begin(), reduced.end(), points[23'456]) != reduced.end());
        // A short series is drawn as it is.
        const std::vector<HistorySeries::Point> few(points.begin(), points.begin() + 100);
        QCOMPARE(HistorySeries::reducedToColumns(few, 800), few);
    }

    void signedSizesUseTheMinusSign() {
        // Zero counts as not negative and gets the plus sign. The watched folder test relies on
        // the same text for an unchanged folder.
        QCOMPARE(QString::fromStdString(HistorySeries::signedSize(0)), QStringLiteral("+Zero kB"));
        QCOMPARE(QString::fromStdString(HistorySeries::signedSize(2'000'000)), QStringLiteral("+2 MB"));
        // The sign is U+2212, the true minus, not the ASCII hyphen, so a comparison with "-2 MB"
        // would fail.
        QCOMPARE(QString::fromStdString(HistorySeries::signedSize(-2'000'000)),
                 QString(QChar(0x2212)) + "2 MB");
        // INT64_MIN has no positive counterpart in int64_t, so simply negating it would overflow.
        // Only a non-empty text is required here.
        QVERIFY(!HistorySeries::signedSize(INT64_MIN).empty());
    }

    void summariesCountEachOutcomeInStatusOrder() {
        using S = DeletionStatus;
        // The failed record comes first in the run but last in the text: the parts follow the
        // order of the statuses, not that of the records.
        QCOMPARE(cleanupSummary(ReportSummary::of(reportWith({S::failed, S::movedToTrash, S::movedToTrash}))),
                 std::string("2 moved to trash · 1 failed"));
        QCOMPARE(cleanupSummary(ReportSummary::of(
                     reportWith({S::skipped, S::movedToTrash, S::movedToTrash, S::movedToTrash}))),
                 std::string("3 moved to trash · 1 skipped"));
        // A run without records gives an empty text, not a zero count.
        QCOMPARE(cleanupSummary(ReportSummary::of(reportWith({}))), std::string());
    }

    /// English joins the count, grouped, and the status title in lower case, whatever the count;
    /// French writes the forms the count takes.
    void summariesFollowTheCountInEachLanguage() {
        using S = DeletionStatus;
        const auto many = [](S status, size_t count) { return std::vector<S>(count, status); };
        // Taken before the first setLocale call. The locale is set through a static function, so
        // it is shared state and not bound to this test.
        const test::SavedLocalizer saved;
        Localizer::setLocale("en_US");
        for (const S status : allDeletionStatuses)
            for (const size_t count : {size_t(1), size_t(2), size_t(1234)})
                QCOMPARE(cleanupSummary(ReportSummary::of(reportWith(many(status, count)))),
                         ByteFormat::count(int64_t(count)) + " " + lowercased(title(status)));

        Localizer::setLocale("fr_CA");
        // The run holds 600 records in two blocks, 51 and then 549, so both parts of the text need
        // the plural.
        std::vector<S> mixed = many(S::movedToTrash, 51);
        std::ranges::copy(many(S::skipped, 549), std::back_inserter(mixed));
        // Covers singular and plural for each French title. Some change with the count, as "1
        // ignoré" and "549 ignorés" do, while "mis à la Corbeille" stays the same for 1 and 5975.
        // The last two rows swap the counts, so each part must choose its form from its own count.
        const struct {
            std::vector<S> statuses;
            const char* expected;
        } cases[] = {
            {mixed, "51 mis à la Corbeille · 549 ignorés"},
            {many(S::skipped, 1), "1 ignoré"},
            {many(S::movedToTrash, 5975), "5\u00a0975 mis à la Corbeille"}, // grouped as every count
            {many(S::movedToTrash, 1), "1 mis à la Corbeille"},
            {many(S::permanentlyDeleted, 1), "1 supprimé définitivement"},
            {many(S::permanentlyDeleted, 3), "3 supprimés définitivement"},
            {{S::failed, S::failed, S::requiresManualAction}, "2 échecs · 1 action manuelle requise"},
            {{S::failed, S::requiresManualAction, S::requiresManualAction},
             "1 échec · 2 actions manuelles requises"},
        };
        for (const auto& c : cases)
            QCOMPARE(QString::fromStdString(cleanupSummary(ReportSummary::of(reportWith(c.statuses)))),
                     QString::fromUtf8(c.expected));
    }

    void theChartAndFiguresFollowTheChosenPeriod() {
        AppModel model(memoryStore());
        HistoryScreen screen(model);
        screen.resize(1000, 900);
        screen.show();
        // Two samples a week ago: the whole period charts them, the last day holds none.
        const Date now = std::chrono::system_clock::now();
        // Used space falls from 500 to 499 GB, which gives the change of minus 1 GB. Two samples
        // are too few for a trend, although they lie 24 hours apart.
        model.setSamples(
            {sampleAt(now - 8 * 86'400s, 500'000'000'000), sampleAt(now - 7 * 86'400s, 499'000'000'000)});
        QVERIFY(screen.findChild<HistoryChart*>() != nullptr);
        QVERIFY(tileText(screen, "change").contains(QChar(0x2212) + QStringLiteral("1 GB")));
        QVERIFY(
            tileText(screen, "trend").contains(QStringLiteral("—, Needs 3 samples over at least 6 hours")));
        QVERIFY(tileText(screen, "samples").contains(QStringLiteral("Samples, 2")));

        screen.findChild<QAbstractButton*>("history.range.1")->click();
        // The chart is no longer in the widget tree, not just hidden. It therefore has to be
        // looked up again after each change of period or samples, and a pointer kept from before
        // must not be used.
        QVERIFY(screen.findChild<HistoryChart*>() == nullptr);
        QVERIFY(screen.findChild<QLabel*>("history.fewSamples") != nullptr);

        screen.findChild<QAbstractButton*>("history.range.30")->click();
        QVERIFY(screen.findChild<HistoryChart*>() != nullptr);

        // Three samples over a day give a trend; 60 samples are marked, 61 are not.
        model.setSamples(series(3, 12h));
        // Three samples 12 hours apart span 24 hours, which meets both conditions for a trend: the
        // count and the 6 hours.
        QVERIFY(tileText(screen, "trend").contains(QStringLiteral("Least-squares fit of the samples")));
        model.setSamples(series(60, 15min));
        QCOMPARE(screen.findChild<HistoryChart*>()->markedCount(), 60);
        model.setSamples(series(61, 15min));
        // Above 60 samples no point is marked at all; the marks are not thinned out. Both series
        // span about 15 hours, so the chosen period drops none of their samples.
        QCOMPARE(screen.findChild<HistoryChart*>()->markedCount(), 0);
    }

    void aWatchedFolderIsAddedMeasuredAndRemoved() {
        AppModel model(memoryStore());
        HistoryScreen screen(model);
        screen.show();
        auto* measure = screen.findChild<QAbstractButton*>("history.measureNow");
        // With no folder watched there is nothing to measure, so the button starts disabled.
        QVERIFY(!measure->isEnabled());

        // The folder gets one file of 100,000 bytes. The stream is a temporary, closed at the end
        // of its statement, so the content is written before the folder is measured.
        QTemporaryDir folder;
        { std::ofstream(folder.filePath("a.bin").toStdString()) << std::string(100'000, 'x'); }
        screen.findChild<QAbstractButton*>("history.addFolder")->click();
        // The screen has no parent here, so window() is the screen itself. Going through window()
        // also finds dialogs that belong to the window around the screen.
        auto* chooser = screen.window()->findChild<QFileDialog*>("history.folderChooser");
        QVERIFY(chooser != nullptr);
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
        // It opens at the home, not at the working folder.
        QVERIFY(QDir::current() != QDir(QString::fromStdString(model.home())));
        // Canonical paths are compared because the home may be reached through a symbolic link,
        // which would make equal folders look different.
        QCOMPARE(chooser->directory().canonicalPath(),
                 QDir(QString::fromStdString(model.home())).canonicalPath());
        chooser->setDirectory(folder.path());
        chooser->selectFile(folder.path());
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(chooser, "accept");

        const std::string path = folder.path().toStdString();
        QCOMPARE(model.watched(), TextList{path});
        // The folder is on the watched list as soon as the chooser closes, but its first sample is
        // awaited, as measuring takes place in the background.
        QTRY_COMPARE(samplesOf(model, path), size_t(1));
        QTRY_VERIFY(screen.findChild<QWidget*>("history.watched.size") != nullptr);
        QVERIFY(measure->isEnabled());
        QVERIFY(screen.findChild<QWidget*>("history.watched.change") == nullptr); // one sample: no change

        measure->click();
        QTRY_COMPARE(samplesOf(model, path), size_t(2));
        QTRY_VERIFY(screen.findChild<QLabel*>("history.watched.change") != nullptr);
        // Nothing in the folder changed between the two measurements, so the difference is zero.
        // The change label needs two samples and was absent after the first.
        QCOMPARE(screen.findChild<QLabel*>("history.watched.change")->text(), QStringLiteral("+Zero kB"));

        auto* remove = screen.findChild<QAbstractButton*>("history.unwatch");
        QCOMPARE(remove->accessibleName(), QStringLiteral("Stop watching ") + folder.path());
        remove->click();
        QTRY_VERIFY(screen.findChild<QWidget*>("history.watched") == nullptr);
        QVERIFY(model.watched().empty());
        // Removing the folder clears it from the watched list but leaves both samples in the
        // model.
        QCOMPARE(samplesOf(model, path), size_t(2)); // kept for a later re-add
    }

    void theNewestFiftyRunsAreListedAndOpenInTheSheet() {
        AppModel model(memoryStore());
        HistoryScreen screen(model);
        screen.show();
        ReportList reports;
        // Fifty runs plus the one added below make 51, one more than the list shows, so exactly
        // one of the older runs has to drop out.
        for (int i = 0; i < 50; ++i) reports.push_back(reportWith({DeletionStatus::movedToTrash}));
        // The newest run, listed first wherever it is held.
        reports.push_back(reportWith({DeletionStatus::permanentlyDeleted}, DeletionMode::permanent));
        // The start time decides the place in the list: this run is last in the vector but one
        // hour newer than the others, so it must come first.
        reports.back().started += 1h;
        model.setOperations(reports);
        const auto rows = screen.findChildren<QWidget*>("history.operation");
        QCOMPARE(rows.size(), qsizetype(50));
        // Only the last report was permanent, so the symbol of the first row tells which run it
        // is.
        QCOMPARE(rows.front()->findChild<QWidget*>("history.operation.symbol")->property("symbol").toString(),
                 QStringLiteral("xmark.bin"));

        // "Details", then "Close"; another row's "Details", then "Done": both close the sheet.
        for (const char* closer : {"history.closeResults", "results.done"}) {
            const auto details = screen.findChildren<QAbstractButton*>("history.details");
            // The first letter of the closer picks the row: "history.closeResults" opens row 0,
            // "results.done" row 1.
            details.at(closer[0] == 'h' ? 0 : 1)->click();
            // The pointer becomes null when the sheet is deleted, so the check after closing
            // accepts both a deleted and a hidden sheet. The search takes only a visible one,
            // because a sheet closed in the first round may still exist.
            QPointer<QDialog> sheet;
            for (QDialog* open : screen.window()->findChildren<QDialog*>("history.results"))
                if (open->isVisible()) sheet = open;
            QVERIFY(sheet != nullptr);
            QCOMPARE(sheet->windowModality(), Qt::WindowModal);
            // Return presses "Done", never "Export Report" (whose menu would open).
            QVERIFY(sheet->findChild<QPushButton*>("results.done")->isDefault());
            QVERIFY(!sheet->findChild<QPushButton*>("results.export")->isDefault());
            sheet->findChild<QAbstractButton*>(closer)->click();
            QVERIFY(!sheet || !sheet->isVisible());
        }
    }

    /// Details of a run with an item put back since: the row says it is back, the header counts
    /// only what is still in the Trash.
    void detailsSayWhatWasPutBack() {
        AppModel model(memoryStore());
        HistoryScreen screen(model);
        screen.show();
        DeletionReport report = reportWith({DeletionStatus::movedToTrash, DeletionStatus::movedToTrash});
        // The second of two items is marked as put back. The banner must then speak of 1000 bytes,
        // not 2000, while the sheet still lists both rows.
        report.records[1].restored = true;
        model.setOperations({report});
        screen.findChild<QAbstractButton*>("history.details")->click();
        QPointer<QDialog> sheet;
        for (QDialog* open : screen.window()->findChildren<QDialog*>("history.results"))
            if (open->isVisible()) sheet = open;
        QVERIFY(sheet != nullptr);
        const auto* rows = sheet->findChild<QListView*>("results.list")->model();
        QVERIFY(rows->index(1, 0).data().toString().contains(
            QStringLiteral("Put back — Back in its original location.")));
        QVERIFY(sheet->findChild<QWidget*>("results.tile.putBack") != nullptr);
        QString banner;
        // The banner may spread its sentence over several labels, so their texts are joined before
        // the start is compared.
        for (const QLabel* label : sheet->findChild<QWidget*>("results.trashBanner")->findChildren<QLabel*>())
            banner += label->text();
        QVERIFY2(banner.startsWith(QString::fromStdString(ByteFormat::string(1000)) + " is now in the Trash"),
                 qPrintable(banner));
        sheet->reject();
    }

    /// Until the stored runs are read the list shows a busy bar, never the text saying that no
    /// cleanup was run, beside a history that holds one; an empty history says so once read.
    void theListSaysItIsReadingUntilTheRunsAreRead_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("a stored run") << true;
        QTest::newRow("an empty history") << false;
    }
    void theListSaysItIsReadingUntilTheRunsAreRead() {
        QFETCH(bool, stored);
        const QTemporaryDir folder;
        const std::string path = folder.filePath("history.sqlite").toStdString();
        {
            // The store is destroyed at the end of this block, before the model opens the same
            // file.
            HistoryStore store(path);
            if (stored) QVERIFY(store.save(reportWith({DeletionStatus::movedToTrash})));
        }
        AppModel model(LaunchOptions{.storePath = path});
        HistoryScreen screen(model);
        screen.show();
        const QString none = QString::fromStdString(L("No cleanup has been run yet."));
        // Looks through every label under the screen, hidden ones included, for exactly this text
        // in the current language.
        const auto saysNone = [&] {
            return std::ranges::any_of(screen.findChildren<QLabel*>(),
                                       [&](const QLabel* label) { return label->text() == none; });
        };
        // Nothing since the model was built has waited on the event loop, so this catches the
        // state before any result of the reading is handled.
        QVERIFY(model.readingRuns());
        QVERIFY(screen.findChild<QWidget*>("history.reading") != nullptr);
        QVERIFY(!saysNone());
        // Checked after the card's own rebuild at every change, until the reading ends.
        int changes = 0;
        bool saidNoneWhileReading = false;
        const auto check = [&] {
            ++changes;
            // With a stored run the text is wrong at any time; with an empty history it is wrong
            // only while the reading goes on.
            if (saysNone() && (model.readingRuns() || stored)) saidNoneWhileReading = true;
        };
        // Qt calls slots in the order they were connected. These connections are made after the
        // screen is built, so connections from its constructor run first and the check sees the
        // updated list.
        connect(&model, &AppModel::runsChanged, &screen, check);
        connect(&model, &AppModel::readingRunsChanged, &screen, check);
        QTRY_VERIFY(!model.readingRuns());
        // Proves that the check ran at least once; otherwise the next line would pass without
        // having observed anything.
        QVERIFY(changes > 0);
        QVERIFY(!saidNoneWhileReading);
        QVERIFY(screen.findChild<QWidget*>("history.reading") == nullptr);
        QCOMPARE(screen.findChildren<QWidget*>("history.operation").size(), qsizetype(stored ? 1 : 0));
        QCOMPARE(saysNone(), !stored);
    }

    /// A run of an earlier session is listed from its summary alone; its details read its records
    /// in the background, a bar showing until they come.
    void aStoredRunIsListedFromItsSummaryAndItsDetailsReadItsRecords() {
        const QTemporaryDir folder;
        const std::string path = folder.filePath("history.sqlite").toStdString();
        const DeletionReport stored = reportWith({DeletionStatus::movedToTrash, DeletionStatus::skipped});
        // The store is a temporary, gone at the end of this statement, before the model opens the
        // file.
        QVERIFY(HistoryStore(path).save(stored));
        AppModel model(LaunchOptions{.storePath = path});
        HistoryScreen screen(model);
        screen.show();
        QTRY_COMPARE(screen.findChildren<QWidget*>("history.operation").size(), qsizetype(1));
        // The row is shown although the model holds no full report, so its text must come from the
        // stored summary.
        QVERIFY(model.operations().empty());
        QCOMPARE(screen.findChild<QLabel*>("history.operation.summary")->text(),
                 QString::fromStdString(cleanupSummary(ReportSummary::of(stored))));

        screen.findChild<QAbstractButton*>("history.details")->click();
        QPointer<QDialog> sheet;
        for (QDialog* open : screen.window()->findChildren<QDialog*>("history.results"))
            if (open->isVisible()) sheet = open;
        QVERIFY(sheet != nullptr);
        // Checked right after the click, before the event loop can deliver the records. The wait
        // that follows ends when both records are in the list.
        QVERIFY(sheet->findChild<QWidget*>("results.reading") != nullptr);
        QTRY_COMPARE(sheet->findChild<QListView*>("results.list")->model()->rowCount(), 2);
        QVERIFY(sheet->findChild<QWidget*>("results.empty") == nullptr);
        sheet->reject();
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
PELX_APP_TEST_MAIN(HistoryScreenTest)
#include "HistoryScreenTest.moc"
