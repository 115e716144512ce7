// The reports screen against a real model and core (history in memory, sandbox home, exports
// into a temporary folder): which kinds are offered, the preview cut, and a report of a real scan
// exported in each format and opened with the real readers.
#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>

#include "AppTestMain.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Reports/ReportKinds.h"
#include "Features/Reports/ReportsScreen.h"
#include "Model/AppModel.h"
#include "Persistence/HistoryStore.h"
#include "Reporting/FontconfigLeakSuppressions.h"
#include "ScannedHome.h"
#include "StorageAccounting/Localizer.h"
#include "Support/SavedLocalizer.h"

using namespace pelx;

namespace {

// Ids keep the order of ReportKinds::all, so a test can compare the whole list; an empty list
// means that no kind can be made from the model as it stands.
QStringList availableKinds(const AppModel& model) {
    QStringList ids;
    for (const ReportKind& kind : ReportKinds::all(model))
        if (kind.available) ids << QString::fromStdString(kind.id);
    return ids;
}

/// Runs a reader on `file`; its standard output when it exits with 0, else a failure.
QString readWith(const QString& program, const QStringList& arguments) {
    QProcess reader;
    reader.start(program, arguments);
    // waitForFinished is false both when the program could not be started and when it runs past 30
    // seconds. The failure text then matches none of the callers' checks, and they print it with
    // the reader's own error output.
    if (!reader.waitForFinished(30'000) || reader.exitCode() != 0)
        return QStringLiteral("FAILED: ") + reader.readAllStandardError();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

// Tests that need a model build their own, so none relies on what another left in it. Scans,
// stored records and exports finish in the background, so their results are awaited with the QTRY_
// macros, which keep the event loop running; a plain QVERIFY right after an action checks what
// must hold at once. A failed check returns from the slot, so process-wide state needs restoring
// on that path too.
class ReportsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void thePreviewIsCutAtExactlySixtyThousandBytes() {
        // "é" is two bytes; one starting at byte 59,999 is cut in half.
        const std::string text = std::string(59'999, 'a') + "\xC3\xA9" + "tail";
        // The 59,999 letters and the first byte of "é" fill the 60,000. That lone lead byte is
        // replaced by U+FFFD, three bytes in UTF-8, so the result is 60,002 bytes long and nothing
        // of "tail" is left.
        const std::string preview = ReportKinds::previewText(text);
        QCOMPARE(preview, std::string(59'999, 'a') + "\xEF\xBF\xBD");
        // A text below the limit comes back unchanged, with no mark added.
        QCOMPARE(ReportKinds::previewText("short"), std::string("short"));
    }

    void beforeAnyScanTheOverviewSaysWhatItNeeds() {
        LaunchOptions launch;
        launch.storePath = "memory";
        AppModel model(launch);
        // With the samples emptied as well as no scan made, no kind has anything to be built from.
        model.setSamples({});
        QCOMPARE(availableKinds(model), QStringList());
        ReportsScreen screen(ScreenContext{model, {}});
        screen.show();
        auto* empty = screen.findChild<EmptyState*>("reports.empty");
        QVERIFY(empty != nullptr);
        QVERIFY(empty->findChildren<QLabel*>().size() >= 2);
        QStringList texts;
        for (QLabel* label : empty->findChildren<QLabel*>()) texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Nothing to report yet")));
        QVERIFY(texts.contains(QStringLiteral("Needs a scan")));

        // Clearing the list's selection keeps the chosen kind.
        auto* kinds = screen.findChild<QListWidget*>("reports.kinds");
        // Kinds that cannot be made yet are still listed: nine rows here, while availableKinds is
        // empty.
        QCOMPARE(kinds->count(), 9);
        kinds->clearSelection();
        QCOMPARE(kinds->selectedItems().size(), qsizetype(1));
        QCOMPARE(kinds->selectedItems().front()->data(Qt::UserRole).toString(), QStringLiteral("overview"));
    }

    /// The cleanup report of a run an earlier session stored: offered once the run is listed, its
    /// records read in the background (a bar meanwhile), then previewed.
    void theCleanupReportOfAStoredRunReadsItsRecordsFirst() {
        const QTemporaryDir folder;
        // The run has to be in a real file, because the store that writes it and the model that
        // reads it are separate objects. The temporary HistoryStore is gone by the end of its
        // statement, before the model opens the same path.
        const std::string path = folder.filePath(QStringLiteral("history.sqlite")).toStdString();
        DeletionReport stored;
        stored.id = DeletionReport::newId();
        stored.started = std::chrono::system_clock::now();
        stored.finished = stored.started;
        // The path serves only as text to look for in the preview; no such file is created.
        stored.records = {DeletionRecord{.path = "/tmp/stored-item", .status = DeletionStatus::movedToTrash}};
        QVERIFY(HistoryStore(path).save(stored));
        AppModel model(LaunchOptions{.storePath = path});
        ReportsScreen screen(ScreenContext{model, {}});
        screen.show();
        QTRY_VERIFY(availableKinds(model).contains(QStringLiteral("cleanup")));
        // No operation is held by the model at this point, so the kind is offered on the strength
        // of the stored history alone.
        QVERIFY(model.operations().empty());

        auto* kinds = screen.findChild<QListWidget*>("reports.kinds");
        // The row is found by the id in its user data, so neither the order of the list nor a
        // translated title matters.
        for (int row = 0; row < kinds->count(); ++row)
            if (kinds->item(row)->data(Qt::UserRole).toString() == QStringLiteral("cleanup"))
                kinds->item(row)->setSelected(true);
        // Checked without waiting: a QTRY_ here would run the event loop, and the records could
        // arrive and replace the bar before it was seen.
        QVERIFY(screen.findChild<QWidget*>("reports.reading") != nullptr);
        QTRY_VERIFY(screen.findChild<QPlainTextEdit*>("reports.preview") != nullptr);
        QVERIFY(screen.findChild<QPlainTextEdit*>("reports.preview")
                    ->toPlainText()
                    .contains(QStringLiteral("/tmp/stored-item")));
    }

    void aScanReportIsExportedInEachFormatAndReadsBack() {
        QTemporaryDir exports;
        QTemporaryDir tree;
        // Five files of 5,000 to 25,000 bytes, 75,000 in all. Each temporary stream is closed at
        // the end of its statement, so the bytes are on disk before the scan starts.
        for (int i = 0; i < 5; ++i)
            std::ofstream(tree.filePath(QStringLiteral("file%1.bin").arg(i)).toStdString())
                << std::string(5000 * (i + 1), 'x');
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.exportDirectory = exports.path().toStdString();
        AppModel model(launch);
        // Declared before the screen because the callback holds a reference to it, and so it is
        // destroyed after the screen.
        std::vector<std::string> revealed;
        ReportsScreen screen(ScreenContext{
            model, FileActions{[&](const std::string& path) { revealed.push_back(path); }, {}, {}}});
        screen.show();

        // The scan starts with the screen already shown, so the preview has to appear through the
        // model's change, not through a newly built screen.
        model.startScan(tree.path().toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(model.scan().has_value(), 30'000);
        QVERIFY(availableKinds(model).contains(QStringLiteral("overview")));
        QTRY_VERIFY(screen.findChild<QPlainTextEdit*>("reports.preview") != nullptr);
        const QString preview = screen.findChild<QPlainTextEdit*>("reports.preview")->toPlainText();
        QVERIFY2(preview.startsWith(QStringLiteral("# Storage overview")), qPrintable(preview.left(200)));
        QVERIFY(preview.contains(tree.path()));

        for (const ReportFormat format : allReportFormats) {
            const QString segment = QStringLiteral("reports.format.%1").arg(int(format));
            const QString extension = "." + QString::fromStdString(std::string(fileExtension(format)));
            QTRY_VERIFY(screen.findChild<QAbstractButton*>(segment) != nullptr);
            screen.findChild<QAbstractButton*>(segment)->click();
            // A new spy for each format, made just before the export, counts only the signal of
            // this round.
            QSignalSpy exported(&model, &AppModel::lastExportChanged);
            screen.findChild<QAbstractButton*>("reports.export")->click();
            QTRY_COMPARE(exported.count(), 1); // written in the background
            // Checked before lastExport is dereferenced, so a failed export is reported with its
            // message.
            QVERIFY2(!model.errorMessage(), model.errorMessage().value_or("").c_str());
            const QString file = QString::fromStdString(*model.lastExport());
            QVERIFY2(file.startsWith(exports.path() + "/Storage overview ") && file.endsWith(extension),
                     qPrintable(file));
            QVERIFY(QFile::exists(file));
        }

        const QDir folder(exports.path());
        // Each format was exported once, so the first match is the only one. With no match the
        // name is empty, the path is the folder itself and the reader fails.
        const auto fileOf = [&](const char* suffix) {
            return folder.filePath(folder.entryList({QStringLiteral("*") + suffix}).value(0));
        };
        const QString pdf = readWith("pdfinfo", {fileOf(".pdf")});
        QVERIFY2(pdf.contains(QRegularExpression("Title:\\s+Storage overview")), qPrintable(pdf));
        // The first digit must be 1 to 9, so a document of zero pages does not pass.
        QVERIFY2(pdf.contains(QRegularExpression("Pages:\\s+[1-9]")), qPrintable(pdf));
        const auto python = [](const char* script, const QString& file) {
            return readWith("python3", {"-c", script, file});
        };
        // Opening with newline='' leaves line ends to the csv module, which needs that to read
        // line breaks inside quoted cells correctly. The row count is printed only to help when
        // the check fails.
        const QString csv = python("import csv,sys\n"
                                   "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                                   "print(len(rows), rows[0])",
                                   fileOf(".csv"));
        QVERIFY2(csv.contains(QStringLiteral("['section', 'kind', 'values']")), qPrintable(csv));
        const QString json = python("import json,sys\n"
                                    "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                                    "print(d['title'], '|', d['scope'], '|', len(d['sections']))",
                                    fileOf(".json"));
        QVERIFY2(json.startsWith(QStringLiteral("Storage overview | ") + tree.path() + " | 4"),
                 qPrintable(json));
        QFile markdown(fileOf(".md"));
        QVERIFY(markdown.open(QIODevice::ReadOnly));
        QVERIFY(markdown.readAll().startsWith("# Storage overview"));

        // The last export is offered in the file manager.
        QTRY_VERIFY(screen.findChild<QAbstractButton*>("reports.showExport") != nullptr);
        auto* show = screen.findChild<QAbstractButton*>("reports.showExport");
        // The loop's last export is the one offered, so this relies on Markdown coming last in
        // allReportFormats.
        QVERIFY(show->text().endsWith(".md"));
        show->click();
        // Comparing the whole vector also proves that one click reveals the file once, and that
        // exporting by itself revealed nothing.
        QCOMPARE(revealed, std::vector<std::string>{*model.lastExport()});
    }

    /// A kind of report is named as its section in the sidebar, in every language (English
    /// capitalises the section's title).
    void theReportsNameTheirSectionsAsTheSidebarDoes() {
        const test::SavedLocalizer saved;
        LaunchOptions launch;
        launch.storePath = "memory";
        const AppModel model(launch);
        const std::pair<const char*, AppSection> named[] = {{"similar", AppSection::similar}};
        for (const char* locale : {"en_US", "fr_CA"}) {
            // Set before ReportKinds::all is called below, so the kinds of each round are made
            // under that round's locale.
            Localizer::setLocale(locale);
            for (const auto& [id, section] : named)
                for (const ReportKind& kind : ReportKinds::all(model))
                    if (kind.id == id)
                        QVERIFY2(QString::fromStdString(kind.title)
                                         .compare(QString::fromStdString(AppSections::title(section)),
                                                  Qt::CaseInsensitive) == 0,
                                 qPrintable(QString::fromStdString(kind.title + " | " +
                                                                   AppSections::title(section))));
        }
    }

    /// The cache report covers the places Caches & Logs read its list from on this system, the
    /// cache folder where the variable moved it, as the model read them with the list (never
    /// read again on this thread when the report is made).
    void theCacheReportNamesThePlacesItRead() {
        QTemporaryDir moved;
        const QByteArray saved = qgetenv("XDG_CACHE_HOME");
        // Set before the model is built and its caches are loaded, since the places are read along
        // with the list.
        qputenv("XDG_CACHE_HOME", moved.path().toUtf8());
        // Covers the early return of a failed check below, which would otherwise leave later tests
        // with the moved cache folder.
        auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", saved); });
        LaunchOptions launch;
        launch.storePath = "memory";
        AppModel model(launch);
        model.loadCaches(false);
        QTRY_VERIFY(model.cachesPhase().kind() == TaskPhase::Kind::done);
        // The variable is put back before the report is built, on purpose: a report that read the
        // environment again would no longer name the moved folder, and the check on its scope
        // would fail.
        restore.dismiss();
        qputenv("XDG_CACHE_HOME", saved);
        const std::optional<Report> report =
            ReportKinds::build(model, "caches", std::chrono::system_clock::now());
        QVERIFY(report);
        const QString scope = QString::fromStdString(report->scope);
        QVERIFY2(scope.startsWith(moved.path() + ", ~/.var/app/*/cache, ~/snap/*/common/.cache"),
                 qPrintable(scope));
        // The snap entry ends in "common/.cache", which does not contain "~/.cache", so only the
        // default cache folder would trip this.
        QVERIFY2(!scope.contains("Library") && !scope.contains("~/.cache"), qPrintable(scope));
    }

    /// The largest files of the scan reports are those Large Files lists: the home Trash's are
    /// left out.
    void theScanReportsLeaveTheHomeTrashOut() {
        const test::ScannedHome home;
        const auto model = home.scannedModel();
        // The file must be in the scanned tree; otherwise its absence from the reports would prove
        // nothing.
        QVERIFY(model->scan()->tree->index(home.path(".local/share/Trash/files/thrown-away.iso")));
        for (const char* id : {"overview", "largest"}) {
            const std::optional<Report> report =
                ReportKinds::build(*model, id, std::chrono::system_clock::now());
            QVERIFY2(report, id);
            // Both reports end with the table of files; the title check catches a section added
            // after it.
            const ReportSection& files = report->sections.back();
            QCOMPARE(files.title, L("Largest files"));
            QStringList paths;
            for (const std::vector<std::string>& row : files.rows)
                paths << QString::fromStdString(row.front());
            // An ordinary file has to be listed, so that an empty table cannot pass the Trash
            // check that follows.
            QVERIFY2(paths.contains(QString::fromStdString(home.path("Movies/holiday.mp4"))), id);
            QVERIFY2(paths.filter("/.local/share/Trash/").isEmpty(), qPrintable(paths.join('\n')));
        }
    }
};

// The moc include that follows is needed because a Q_OBJECT class defined in a source file gets
// its meta-object code from there; without it the program does not link.
PELX_APP_TEST_MAIN(ReportsScreenTest)
#include "ReportsScreenTest.moc"
