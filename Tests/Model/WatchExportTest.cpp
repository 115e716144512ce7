/*
 * Checks two jobs of AppModel that finish in the background: measuring watched folders into
 * samples, and writing reports to disk. The watch tests count samples per folder, with folders
 * that are missing, on servers that do not answer, or without a store. The export tests compare
 * the written bytes with what the report renders, and look through the target folder for
 * leftovers. Results arrive later, so tests wait for a sample, a last export or an error message
 * before they look at anything that depends on it.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "Model/AppModel.h"
#include "Model/DeadMounts.h"
#include "Model/ModelTestSuite.h"
#include "Reporting/FontconfigLeakSuppressions.h"
#include "StorageAccounting/Localizer.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

// Limit for each wait, in milliseconds. It is far below the ten minutes given to the silent
// servers in waitingMeasurementsHoldNothingBack, so that test cannot pass by their time-out.
constexpr int waitMs = 60'000;

LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

/// A save chooser that answers from its script and records the names it was offered.
class SaveChooser : public Workspace {
public:
    // An empty answer stands for a user who cancels the dialog.
    explicit SaveChooser(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    // The name is recorded before the answer is given, so a cancelled dialog counts as asked too.
    std::optional<std::string> chooseSaveLocation(const std::string& suggestedName) override {
        offered.push_back(suggestedName);
        return answer_;
    }
    std::vector<std::string> offered;

private:
    std::optional<std::string> answer_;
};

// Read in binary, so the bytes compare exactly. A file that cannot be opened gives an empty text,
// which lets a polling check try again.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The names in a folder, sorted.
std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> found;
    // Lists folders and hidden files as well, so a forgotten temporary file would show up. A
    // folder that does not exist makes the iterator throw.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    // The iterator promises no order, so the names are sorted before tests compare them.
    std::ranges::sort(found);
    return found;
}

// Builds the time from calendar parts without any local zone, so the expected dates hold on a
// machine in any zone.
Date utc(int year, int month, int day, int hour, int minute) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute);
}

// Just the title and the time differ between samples. Two with the same title and day therefore
// share a file name, while their texts can still differ by the time.
Report sampleReport(std::string title, Date generated) {
    return Report(
        std::move(title), "Everything under /data", {"Sizes are allocated sizes."},
        {ReportSection("Totals", {{"Files", "3"}}, {"Path", "Size"}, {{"/data/a", "1 KB"}}, "Note.")},
        generated, AppModel::appVersion());
}

// Gives 0 both for a folder without an entry and for one with an empty list; where that difference
// matters, a test asks folderSamples itself.
std::size_t sampleCount(const AppModel& model, const std::string& path) {
    const auto found = model.folderSamples().find(path);
    return found == model.folderSamples().end() ? 0 : found->second.size();
}

} // namespace

// Qt Test runs each private slot as a test; fileNames runs once per row of fileNames_data. The
// include of WatchExportTest.moc at the end supplies the meta-object.
class WatchExportTest : public QObject {
    Q_OBJECT

private slots:
    void watchingMeasuresAndRecords() {
        const TempDir folder;
        const std::string watched = folder.makeDir("watched");
        folder.writeFile("watched/a.bin", std::string(5000, 'a'));
        folder.writeFile("watched/sub/b.bin", std::string(7000, 'b'));
        AppModel model(memoryStore());
        // Watching starts a first measurement by itself, so the sample below comes without a call
        // to measureWatched.
        model.watch(watched);
        QCOMPARE(model.watched(), TextList{watched});
        QTRY_COMPARE_WITH_TIMEOUT(sampleCount(model, watched), std::size_t{1}, waitMs);
        const FolderSample sample = model.folderSamples().at(watched).front();
        QCOMPARE(sample.files, int64_t{2});
        // The subfolder counts too: 5000 + 7000 = 12000 bytes in 2 files.
        QCOMPARE(sample.logical, int64_t{12000});
        // The sample must be in the store as well as in the model's own list.
        QCOMPARE(model.store()->folderSamples(watched).size(), std::size_t{1});

        // Watching again keeps one entry and still records a sample.
        model.watch(watched);
        QCOMPARE(model.watched(), TextList{watched});
        QTRY_COMPARE_WITH_TIMEOUT(sampleCount(model, watched), std::size_t{2}, waitMs);

        // A missing folder is listed but never sampled; three folders measured together give
        // one sample each.
        const std::string missing = folder / "missing";
        const std::string other = folder.makeDir("other");
        model.watch(missing);
        model.watch(other);
        // Listed by name, not in the order of watching, which was watched, missing, other.
        QCOMPARE(model.watched(), (TextList{missing, other, watched}));
        // Waits for the first sample of this folder, so that the count of 2 below can only come
        // from measuring all of them together.
        QTRY_COMPARE_WITH_TIMEOUT(sampleCount(model, other), std::size_t{1}, waitMs);
        model.measureWatched();
        QTRY_COMPARE_WITH_TIMEOUT(sampleCount(model, watched), std::size_t{3}, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sampleCount(model, other), std::size_t{2}, waitMs);
        // Looked at after the other two have their samples, which shows that the missing folder
        // did not hold them up.
        QCOMPARE(sampleCount(model, missing), std::size_t{0});

        // Unwatching keeps the samples already loaded.
        model.unwatch(watched);
        QCOMPARE(model.watched(), (TextList{missing, other}));
        // The model's list and the stored one must agree after unwatching.
        QCOMPARE(model.store()->watched(), (TextList{missing, other}));
        QCOMPARE(sampleCount(model, watched), std::size_t{3});
    }

    /// A watched folder on a mount that does not answer is left alone, and Measure says so.
    void aFolderOnADeadMountIsNotMeasured() {
        const TempDir folder;
        const std::string mount = folder.makeDir("server");
        // With a file inside, a measurement that went ahead would have something to record, so the
        // count of 0 below means the folder was left alone.
        folder.writeFile("server/a.bin", "a");
        // The short time lets the error arrive quickly. Declared before the model, which uses its
        // sources, so it is destroyed after it.
        const DeadMounts dead({mount}, std::chrono::milliseconds(100));
        AppModel model(memoryStore(), {.volumeSources = dead.sources});
        model.watch(mount);
        QTRY_VERIFY_WITH_TIMEOUT(model.errorMessage().has_value(), waitMs);
        QCOMPARE(*model.errorMessage(), L("%@ was not measured: its volume does not answer.", mount));
        QCOMPARE(sampleCount(model, mount), std::size_t{0});
    }

    /// Measurements waiting on servers that do not answer, more than there are threads and
    /// pressed again while they wait, never hold back a scan; once the servers answer, each
    /// folder is measured.
    void waitingMeasurementsHoldNothingBack() {
        const TempDir folder;
        std::vector<std::string> mounts;
        // Runs up to and including the thread count: 8 threads give 9 folders, so one measurement
        // per thread still leaves one over.
        for (int k = 0; k <= QThread::idealThreadCount(); ++k) {
            mounts.push_back(folder.makeDir("server" + std::to_string(k)));
            folder.writeFile("server" + std::to_string(k) + "/a.bin", "a");
        }
        const std::string local = folder.makeDir("local");
        folder.writeFile("local/b.bin", "b");
        DeadMounts dead(mounts, std::chrono::minutes(10));
        auto model = std::make_unique<AppModel>(memoryStore(), ModelServices{.volumeSources = dead.sources});
        // Locals go in reverse order, so this releases the servers before the model is destroyed,
        // also when a failed check leaves the test early. After a full run it is the second
        // release.
        const struct ReleaseFirst {
            DeadMounts& dead;
            ~ReleaseFirst() { dead.release(); } // before the model's end waits for the queries
        } releaseFirst{dead};
        for (const std::string& mount : mounts) model->watch(mount);
        // Pressed twice while the first measurements still wait, to pile up as many requests as
        // possible before the scan.
        model->measureWatched();
        model->measureWatched();
        model->startScan(local);
        // The scan has to finish while the servers are still silent; nothing has released them
        // yet.
        QTRY_COMPARE_WITH_TIMEOUT(model->scanPhase(), TaskPhase::done(), waitMs);

        dead.release(); // the servers come back
        // The volume list's reading waited on them too, and a measurement asked meanwhile was
        // told at once that its volume does not answer: once that reading lists them, Measure
        // is pressed again.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(mounts,
                                                     [&](const std::string& mount) {
                                                         // Each server has to be listed by its path before
                                                         // Measure is pressed, or its folder could be refused
                                                         // again.
                                                         return std::ranges::any_of(
                                                             model->volumes(), [&](const VolumeInfo& v) {
                                                                 return v.path == mount;
                                                             });
                                                     }),
                                 waitMs);
        model->measureWatched();
        // One sample, or two where a measurement that waited ended before the press.
        for (const std::string& mount : mounts)
            QTRY_VERIFY_WITH_TIMEOUT(sampleCount(*model, mount) >= 1, waitMs);
    }

    void watchingWithoutAStoreKeepsNothing() {
        const TempDir folder;
        const std::string watched = folder.makeDir("watched");
        LaunchOptions launch;
        // A file of 4096 letters is no database, so the store cannot be opened and the model runs
        // without one.
        launch.storePath = folder.writeFile("not-a-database", std::string(4096, 'x'));
        AppModel model(launch);
        QVERIFY(!model.store());
        model.watch(watched);
        // The list of watched folders lives in the store, so without one nothing is added.
        QVERIFY(model.watched().empty());
        // The measurement still comes back; without a store its entry is an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSamples().contains(watched), waitMs);
        // The entry exists but is empty. sampleCount would give 0 for a missing entry too, so the
        // map is asked directly.
        QVERIFY(model.folderSamples().at(watched).empty());
        model.unwatch(watched);
        QVERIFY(model.watched().empty());
    }

    // Dates and formats travel as plain numbers, which Qt's test table can hold without
    // registering further types; fileNames turns them back.
    void fileNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("generated");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // Whole seconds are enough, as the times in the rows are full minutes.
        const auto at = [](Date date) { return qint64(std::chrono::system_clock::to_time_t(date)); };
        QTest::newRow("pdf") << "Storage Overview" << at(utc(2026, 12, 16, 10, 27)) << int(ReportFormat::pdf)
                             << "Storage Overview 2026-12-16.pdf";
        // Midnight is the first minute of the day: in a zone behind UTC, a local date would
        // already read 2026-01-01. The extension is "md", not the format's name.
        QTest::newRow("markdown extension") << "Duplicates" << at(utc(2026, 1, 2, 0, 0))
                                            << int(ReportFormat::markdown) << "Duplicates 2026-01-02.md";
        // Each slash becomes a hyphen, the leading one included, since a slash would make folders
        // of the title.
        QTest::newRow("slashes") << "/home/ann/Projects" << at(utc(2026, 5, 1, 12, 0))
                                 << int(ReportFormat::csv) << "-home-ann-Projects 2026-05-01.csv";
        // One minute before midnight in UTC, when zones ahead of it already have March 1. The
        // colon and the backslash stay, as Linux allows both in a file name.
        QTest::newRow("UTC date late in the day") << "Scan: a\\b" << at(utc(2026, 2, 28, 23, 59))
                                                  << int(ReportFormat::json) << "Scan: a\\b 2026-02-28.json";
    }
    void fileNames() {
        QFETCH(QString, title);
        QFETCH(qint64, generated);
        QFETCH(int, format);
        QFETCH(QString, expected);
        const Report report =
            sampleReport(title.toStdString(), std::chrono::system_clock::from_time_t(generated));
        QCOMPARE(AppModel::exportFileName(report, ReportFormat(format)), expected.toStdString());
    }

    void exportWritesEveryFormatIntoTheExportFolder() {
        const TempDir folder;
        LaunchOptions launch = memoryStore();
        // None of these nested folders exists yet; the first export has to make them.
        launch.exportDirectory = folder / "made/on/demand";
        // With an export folder set, the chooser must not be asked. Its answer would turn up as
        // the last export if it were.
        SaveChooser chooser("/never/used");
        AppModel model(launch, ModelServices{&chooser});
        const Report report = sampleReport("Cleanup results", utc(2026, 12, 16, 9, 0));
        std::vector<std::string> expected;
        for (const ReportFormat format : allReportFormats) {
            model.exportReport(report, format);
            const std::string path = *launch.exportDirectory + "/" + AppModel::exportFileName(report, format);
            // Waits for each export before the next one starts, so a format's file is complete
            // when it is read.
            QTRY_COMPARE_WITH_TIMEOUT(model.lastExport(), OptionalText(path), waitMs);
            const std::string written = contents(path);
            // A PDF is checked by its opening and closing marks alone; the other formats must
            // match the rendered report byte for byte.
            if (format == ReportFormat::pdf) {
                QVERIFY(written.starts_with("%PDF-"));
                QVERIFY(written.find("%%EOF") != std::string::npos);
            } else {
                QCOMPARE(written, report.render(format));
            }
            expected.push_back(AppModel::exportFileName(report, format));
        }
        QVERIFY(!model.errorMessage());
        QVERIFY(chooser.offered.empty());
        std::ranges::sort(expected);
        QCOMPARE(names(*launch.exportDirectory), expected); // no temporary file left

        // The same report again on the same day replaces its file whole, keeping its mode. Each
        // round's report is made at another minute, so its text tells when its write has landed.
        const std::string markdown =
            *launch.exportDirectory + "/" + AppModel::exportFileName(report, ReportFormat::markdown);
        int minute = 0;
        // The modes differ in what group and others may do, so a replacement file made with one
        // fixed mode could not match all three.
        for (const mode_t mode : {0600, 0640, 0604}) {
            QCOMPARE(::chmod(markdown.c_str(), mode), 0);
            // The minute goes from 18:01 to 18:03, so the text changes each round while the day,
            // and with it the file name, stays the same.
            const Report longer = sampleReport("Cleanup results", utc(2026, 12, 16, 18, ++minute));
            model.exportReport(longer, ReportFormat::markdown);
            // Waits for the text, not the path: from the second round on, the last export already
            // names this file.
            QTRY_COMPARE_WITH_TIMEOUT(contents(*model.lastExport()), longer.render(ReportFormat::markdown),
                                      waitMs);
            struct stat written {};
            QCOMPARE(::stat(markdown.c_str(), &written), 0);
            // The mask drops the file type from the mode and keeps the permission bits, so the
            // value compares with what chmod was given.
            QCOMPARE(written.st_mode & 07777, mode);
        }
        // Three replacements must leave the same names as before, with no second copy or temporary
        // file.
        QCOMPARE(names(*launch.exportDirectory), expected);
    }

    void exportAsksWhereWithoutAnExportFolder() {
        const TempDir folder;
        const Report report = sampleReport("History", utc(2026, 12, 16, 9, 0));
        const std::string name = AppModel::exportFileName(report, ReportFormat::csv);

        // Cancelling is not a failure: no export is recorded and no error is shown.
        SaveChooser cancelled(std::nullopt);
        AppModel idle(memoryStore(), ModelServices{&cancelled});
        idle.exportReport(report, ReportFormat::csv);
        // Checked without waiting, because the chooser is asked before exportReport returns.
        QCOMPARE(cancelled.offered, std::vector<std::string>{name});
        QVERIFY(!idle.lastExport());
        QVERIFY(!idle.errorMessage());
        QVERIFY(names(folder.path()).empty());

        // Differs from the suggested name, so the check shows that the user's choice decides where
        // the report goes.
        const std::string chosen = folder / "picked.csv";
        SaveChooser answering(chosen);
        AppModel model(memoryStore(), ModelServices{&answering});
        model.exportReport(report, ReportFormat::csv);
        QTRY_COMPARE_WITH_TIMEOUT(model.lastExport(), OptionalText(chosen), waitMs);
        QCOMPARE(contents(chosen), report.render(ReportFormat::csv));
        QCOMPARE(names(folder.path()), std::vector<std::string>{"picked.csv"});
    }

    void exportFailuresLeaveEverythingAsItWas() {
        const TempDir folder;
        const Report report = sampleReport("History", utc(2026, 12, 16, 9, 0));

        // The export folder lies under a plain file: it cannot be made, and the write fails.
        LaunchOptions launch = memoryStore();
        // A plain file stands where a folder is needed, so the system answers "Not a directory",
        // and the message below must pass that on with the full path.
        launch.exportDirectory = folder.writeFile("plain", "x") + "/exports";
        AppModel blocked(launch);
        blocked.exportReport(report, ReportFormat::markdown);
        const std::string path =
            *launch.exportDirectory + "/" + AppModel::exportFileName(report, ReportFormat::markdown);
        QTRY_COMPARE_WITH_TIMEOUT(blocked.errorMessage(),
                                  OptionalText(L("%@ could not be saved (%@).", path, "Not a directory")),
                                  waitMs);
        QVERIFY(!blocked.lastExport());

        // The chosen name is a folder: nothing replaces it, the earlier export stays the last
        // one, and no temporary file is left beside it.
        const std::string good = folder / "good.json";
        const std::string taken = folder.makeDir("taken");
        // A file inside shows that the folder was neither emptied nor replaced by the failed
        // export.
        folder.writeFile("taken/keep.txt", "kept");
        SaveChooser chooser(good);
        AppModel model(memoryStore(), ModelServices{&chooser});
        model.exportReport(report, ReportFormat::json);
        QTRY_COMPARE_WITH_TIMEOUT(model.lastExport(), OptionalText(good), waitMs);
        // A second model with its own chooser, so its empty last export and its error come from
        // this one attempt.
        SaveChooser onFolder(taken);
        AppModel second(memoryStore(), ModelServices{&onFolder});
        second.exportReport(report, ReportFormat::json);
        QTRY_COMPARE_WITH_TIMEOUT(second.errorMessage(),
                                  OptionalText(L("%@ could not be saved (%@).", taken, "Is a directory")),
                                  waitMs);
        QVERIFY(!second.lastExport());
        QCOMPARE(contents(taken + "/keep.txt"), std::string("kept"));
        // "plain" is left from the first half. Any further name would be a leftover of the failed
        // write.
        QCOMPARE(names(folder.path()), (std::vector<std::string>{"good.json", "plain", "taken"}));
    }

    void versionText() {
        const std::string version = AppModel::appVersion();
        // The first part must be the version the build passes in; the failure message shows the
        // text that was found.
        QVERIFY2(version.starts_with(std::string(PELX_TEST_PROJECT_VERSION) + " ("), version.c_str());
        // Three numbers, a space and one number in parentheses, with nothing before or after:
        // "1.2.3 (45)" would match, "1.2 (45)" would not.
        QVERIFY2(QRegularExpression(R"(^\d+\.\d+\.\d+ \(\d+\)$)")
                     .match(QString::fromStdString(version))
                     .hasMatch(),
                 version.c_str());
    }
};

// Returns the test as a plain QObject, so its class need not be declared in a header.
std::unique_ptr<QObject> makeWatchExportTest() { return std::make_unique<WatchExportTest>(); }

} // namespace pelx::test

#include "WatchExportTest.moc"
