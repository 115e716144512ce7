// What the model does when the history file cannot take a write: refused for good (the file is
// read-only or made by another version) or for a while (a lock held by another process).
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <thread>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "Actions/WorkflowStep.h"
#include "Model/AppModel.h"
#include "Model/HistoryReads.h"
#include "Model/ListedRuns.h"
#include "Model/ModelTestSuite.h"
#include "Model/ReportSaver.h"
#include "Model/TestGate.h"
#include "Persistence/OlderHistory.h"
#include "Persistence/RawDatabase.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Measure.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

constexpr int waitMs = 60'000;

Workflow action(std::string id) { return Workflow{std::move(id), "Kept", {WorkflowStep::report()}, false}; }

DeletionReport report() {
    DeletionReport made;
    made.id = DeletionReport::newId();
    made.started = std::chrono::system_clock::now();
    return made;
}

/// True for the message that says how many history writes wait for another try.
bool isUnsavedMessage(const OptionalText& message) {
    const std::string one = L("History changes not saved yet: %lld (the file is in use or the disk is full). "
                              "Pelx Clean keeps trying while it runs.",
                              int64_t(1));
    const size_t count = one.find('1');
    return message && message->starts_with(one.substr(0, count)) && message->ends_with(one.substr(count + 1));
}

template <typename Runs>
std::vector<std::string> idsOf(const Runs& runs) {
    std::vector<std::string> ids;
    for (const auto& listed : runs) ids.push_back(listed.id);
    return ids;
}

CleanupItem measuredItem(const std::string& path) {
    CleanupItem item;
    item.path = path;
    item.measurement = Measure::item(path).value_or(Measurement());
    return item;
}

/// Two files of a home folder beside a history file, and their cleanup into the Trash.
struct TwoItems {
    TempDir folder;
    std::string path = folder / "history.sqlite";
    std::string home = folder.makeDir("home");
    std::vector<std::string> items{folder.writeFile("home/a.bin", "aaa"),
                                   folder.writeFile("home/b.bin", "bb")};

    /// Moves both to the Trash, keeping each record in `record` as it is done.
    DeletionReport clean(RunRecord record = {}) const {
        const CleanupPlan plan({measuredItem(items[0]), measuredItem(items[1])});
        DeletionEngine engine(SafetyPolicy(home), ModelServices().trasher(home, {}));
        engine.observe(std::move(record));
        return engine.execute(plan, CleanupAuthorization(plan, false), DeletionMode::moveToTrash, {});
    }
};

/// The journals left in `folder`.
int journalsIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().string().ends_with(HistoryJournal::nameSuffix);
    return count;
}

/// Services whose system clock reads `wall` for the history's change stamps.
ModelServices clockAt(Date wall) {
    ModelServices services;
    services.wallClock = [wall] { return wall; };
    return services;
}

/// The name of the saved action `id` in `model`; empty when there is none.
std::string actionName(const AppModel& model, const std::string& id) {
    const auto found = std::ranges::find(model.workflows(), id, &Workflow::id);
    return found == model.workflows().end() ? std::string() : found->name;
}

std::string contents(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

class HistoryWritesTest : public QObject {
    Q_OBJECT

private slots:
    void aHistoryThatCannotTakeRowsSaysSoAndChangesNothing() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        {
            RawDatabase raw(path);
            raw.exec("CREATE TABLE watched(folder TEXT, added REAL); CREATE TABLE documents(kind TEXT, body "
                     "BLOB);");
        }
        LaunchOptions launch;
        launch.storePath = path;
        AppModel model(launch);
        const std::string reason =
            L("The history file was made by another version and cannot take new records.");
        QCOMPARE(model.historyWriteRefusal(), OptionalText(reason));
        const WorkflowList before = model.workflows();

        model.save(action("mine"));
        QCOMPARE(model.workflows(), before);
        QCOMPARE(model.errorMessage(), OptionalText(reason));
        model.setErrorMessage(std::nullopt);
        model.watch(folder.path());
        QVERIFY(model.watched().empty());
        QCOMPARE(model.errorMessage(), OptionalText(reason));
        model.setErrorMessage(std::nullopt);
        // A cleanup's report is still listed, and the window says it is not kept.
        model.absorb(ArrivingReport(report()));
        QCOMPARE(model.operations().size(), std::size_t{1});
        QCOMPARE(model.errorMessage(), OptionalText(reason));
        model.setErrorMessage(std::nullopt);
        model.eraseHistory();
        QCOMPARE(model.operations().size(), std::size_t{1});
        QCOMPARE(model.errorMessage(), OptionalText(reason));

        AppModel writable(LaunchOptions{.storePath = "memory"});
        QCOMPARE(writable.historyWriteRefusal(), OptionalText());
    }

    /// An older history on a disk that takes no write lists every run all the same, and each
    /// run's records can be read for its details and Put Back; the history says why it keeps
    /// nothing new, also when only the first write finds the disk full (another instance holding
    /// the history open, the start writes nothing).
    void anOlderHistoryThatCannotBeWrittenListsEveryRun_data() {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("read-only bind mount")
            << "read-only" << QString::fromStdString(L("The history's folder is read-only."));
        const QString full = QString::fromStdString(L("The disk that holds the history is full."));
        QTest::newRow("full disk") << "full" << full;
        QTest::newRow("full from the first write") << "full, held open" << full;
    }
    void anOlderHistoryThatCannotBeWrittenListsEveryRun() {
        QFETCH(QString, disk);
        QFETCH(QString, refusal);
        const TempDir folder;
        const std::string written = folder.makeDir("written"), place = folder.makeDir("disk");
        PrivateMounts mounts;
        const std::optional<std::string> unmounted =
            disk == "read-only" ? mounts.mount(written.c_str(), place, nullptr, MS_BIND)
                                : mounts.mount("tmpfs", place, "tmpfs", 0, "size=512k");
        if (unmounted) QSKIP(unmounted->c_str());
        const std::string path = place + "/history.sqlite";
        const std::vector<DeletionReport> reports = writeOlderHistory(path, 3);
        std::optional<RawDatabase> other;
        if (disk == "full, held open") {
            { const HistoryStore schema(path); }
            other.emplace(path);
            QCOMPARE(other->value("SELECT count(*) FROM report_summaries"), std::string("0"));
        }
        const std::optional<std::string> why =
            disk == "read-only" ? mounts.mount(nullptr, place, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY)
                                : fillDisk(place);
        if (why) QSKIP(why->c_str());

        AppModel model(LaunchOptions{.storePath = path});
        QSignalSpy told(&model, &AppModel::historyWriteRefusalChanged);
        QVERIFY(readListedRuns(model, 3, waitMs));
        QCOMPARE(model.runs(), (RunList{ReportSummary::of(reports[2]), ReportSummary::of(reports[1]),
                                        ReportSummary::of(reports[0])}));
        QCOMPARE(model.operations(), (ReportList{reports[2], reports[1], reports[0]}));
        QCOMPARE(model.historyWriteRefusal(), OptionalText(refusal.toStdString()));
        // Found after the start, it is told.
        QCOMPARE(told.count(), disk == "full, held open" ? 1 : 0);
        QVERIFY(model.store()->summaries(10).empty());
    }

    // The writes wait in memory, are listed at once, say so while they are not written and
    // land once the lock is gone.
    void writesRefusedByALockHeldElsewhereAreKeptAndRetried() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        LaunchOptions launch;
        launch.storePath = path;
        AppModel model(launch);
        QCOMPARE(model.historyWriteRefusal(), OptionalText());
        RawDatabase other(path);
        other.exec("BEGIN IMMEDIATE");

        const DeletionReport cleaned = report();
        model.absorb(ArrivingReport(cleaned));
        model.save(action("mine"));
        model.watch(folder.path());
        QCOMPARE(model.operations().front().id, cleaned.id);
        QCOMPARE(model.workflows().back().id, std::string("mine"));
        QCOMPARE(model.watched(), TextList{folder.path()});
        QTRY_VERIFY_WITH_TIMEOUT(isUnsavedMessage(model.errorMessage()), waitMs);
        QCOMPARE(other.value("SELECT COUNT(*) FROM operations"), std::string("0"));

        other.exec("COMMIT");
        QTRY_VERIFY_WITH_TIMEOUT(!model.errorMessage(), waitMs);
        QCOMPARE(other.value("SELECT COUNT(*) FROM operations"), std::string("1"));
        QCOMPARE(other.value("SELECT id FROM documents"), std::string("mine"));
        QCOMPARE(other.value("SELECT path FROM watched"), folder.path());
        // Another message the user has not dismissed is left alone by the retries.
        other.exec("BEGIN IMMEDIATE");
        model.deleteWorkflow("mine");
        QTRY_VERIFY_WITH_TIMEOUT(isUnsavedMessage(model.errorMessage()), waitMs);
        model.setErrorMessage("Something else.");
        other.exec("COMMIT");
        QTRY_COMPARE_WITH_TIMEOUT(other.value("SELECT COUNT(*) FROM documents"), std::string("0"), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(model.store() && model.store()->documentJson(Workflow::documentKind).empty(),
                                 waitMs);
        QCOMPARE(model.errorMessage(), OptionalText("Something else."));
    }

    // Writes still waiting for another process's lock when the model ends land at the next
    // start, in order, once each.
    void writesWaitingAtTheEndLandAtTheNextStartOnce() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        const std::string watchedFolder = folder.makeDir("watched");
        folder.writeFile("watched/file", "data");
        const LaunchOptions launch{.storePath = path};
        std::vector<DeletionReport> cleaned{report(), report(), report()};
        DeletionReport restored = cleaned[0];
        restored.records.push_back(DeletionRecord{.path = "/gone", .restored = true});
        RawDatabase other(path);
        {
            AppModel model(launch);
            other.exec("BEGIN IMMEDIATE");
            for (const DeletionReport& made : cleaned) model.absorb(ArrivingReport(made));
            model.absorb(
                ArrivingReport(restored)); // a later copy of the first (as after a put-back) replaces it
            model.save(action("mine"));
            model.watch(watchedFolder);
            QTRY_VERIFY_WITH_TIMEOUT(model.folderSamples().contains(watchedFolder) &&
                                         model.folderSamples().at(watchedFolder).size() == 1,
                                     waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(isUnsavedMessage(model.errorMessage()), waitMs);
        }
        QCOMPARE(journalsIn(folder.path()), 1);
        other.exec("COMMIT");

        for (int start = 0; start < 2; ++start) {
            AppModel next(launch);
            QVERIFY(readListedRuns(next, 3, waitMs));
            QCOMPARE(next.errorMessage(), OptionalText());
            waitForHistory(next);
            QCOMPARE(idsOf(next.operations()),
                     (std::vector<std::string>{cleaned[2].id, cleaned[1].id, cleaned[0].id}));
            QCOMPARE(next.operations().back().records, restored.records);
            QCOMPARE(next.workflows().back().id, std::string("mine"));
            QCOMPARE(next.watched(), TextList{watchedFolder});
            QCOMPARE(next.store()->folderSamples(watchedFolder).size(), size_t{1});
        }
        QCOMPARE(journalsIn(folder.path()), 0);
    }

    // The history was erased "tomorrow" by this machine's clock, set back since: what a session
    // writes after it starts is still stored, never taken for older than that erase.
    void whatASessionWritesAfterAnEraseLandsWhateverTheClock() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        {
            HistoryStore store(path, 0);
            QVERIFY(store.eraseAll(std::chrono::system_clock::now() + std::chrono::hours(24)));
        }
        RawDatabase other(path);
        {
            AppModel model(LaunchOptions{.storePath = path});
            model.absorb(ArrivingReport(report()));
            QTRY_COMPARE_WITH_TIMEOUT(other.value("SELECT COUNT(*) FROM operations"), std::string("1"),
                                      waitMs);
            // Erased again, later than "tomorrow": what comes next is later still.
            model.eraseHistory();
            QCOMPARE(model.errorMessage(), OptionalText());
            model.absorb(ArrivingReport(report()));
        }
        QCOMPARE(other.value("SELECT COUNT(*) FROM operations"), std::string("1"));
    }

    // An erase says when the history refuses it and changes nothing then; a write that waited
    // lands before an erase, never after it.
    void eraseSaysARefusalAndNoOlderWriteLandsAfterIt() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        AppModel model(LaunchOptions{.storePath = path});
        model.absorb(ArrivingReport(report()));
        RawDatabase other(path);
        other.exec("BEGIN IMMEDIATE");
        model.absorb(ArrivingReport(report()));
        QTRY_VERIFY_WITH_TIMEOUT(isUnsavedMessage(model.errorMessage()), waitMs);

        model.eraseHistory();
        QTRY_COMPARE_WITH_TIMEOUT(model.errorMessage(),
                                  OptionalText(L("The history was not erased: the file is in use or the disk "
                                                 "is full. Try again in a moment.")),
                                  waitMs);
        QCOMPARE(model.operations().size(), size_t{2});

        other.exec("COMMIT");
        model.setErrorMessage(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(other.value("SELECT COUNT(*) FROM operations"), std::string("2"), waitMs);
        model.eraseHistory();
        waitForHistory(model);
        QCOMPARE(model.errorMessage(), OptionalText());
        QVERIFY(model.operations().empty());
        QCOMPARE(other.value("SELECT COUNT(*) FROM operations"), std::string("0"));
    }

    // Copies of one report given while the history is locked (a put-back after another) wait
    // as one, the latest, in the place of the last, changing every record each of them changed
    // (all of them with a whole copy among them); other writes keep their order.
    void waitingCopiesOfOneReportReplaceEachOther() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        HistoryStore store(path, 0);
        RawDatabase other(path);
        other.exec("BEGIN IMMEDIATE");
        ReportSaver saver(std::chrono::hours(1));
        DeletionReport copy = report();
        copy.records.resize(1000);
        for (size_t record = 0; record < copy.records.size(); ++record)
            copy.records[record].path = "/" + std::to_string(record);
        const auto putBack = [&](ReportSaver& into, size_t record) {
            copy.records[record].restored = true;
            into.write(store, {HistoryWrite::Report{copy, false, {copy.records[record].path}}});
        };
        saver.write(store, {HistoryWrite::Report{copy}});
        saver.wait(); // refused, and not tried again for an hour
        saver.write(store, {HistoryWrite::Watch{"/w", true}});
        const DeletionReport elsewhere = report();
        saver.write(store, {HistoryWrite::Report{elsewhere}});
        for (size_t record = 0; record < 100; ++record) putBack(saver, record);
        QCOMPARE(saver.unsaved(), 3);
        std::vector<HistoryWrite> kept = saver.finish();
        QCOMPARE(kept.size(), size_t{3});
        QVERIFY(std::holds_alternative<HistoryWrite::Watch>(kept[0].change));
        QCOMPARE(std::get<HistoryWrite::Report>(kept[1].change).report, elsewhere);
        QCOMPARE(std::get<HistoryWrite::Report>(kept[2].change).report, copy);
        QVERIFY(std::get<HistoryWrite::Report>(kept[2].change).changed.empty());

        ReportSaver putBacks(std::chrono::hours(1));
        putBack(putBacks, 101);
        putBacks.wait();
        putBack(putBacks, 100);
        putBack(putBacks, 101);
        kept = putBacks.finish();
        QCOMPARE(kept.size(), size_t{1});
        QCOMPARE(std::get<HistoryWrite::Report>(kept[0].change).changed,
                 (std::vector<std::string>{"/100", "/101"}));
    }

    // Two sessions put back different items of one report: the history keeps both, whichever
    // session's copy lands last.
    void twoSessionsPutBacksOfOneReportBothStay() {
        const TwoItems two;
        const std::string& path = two.path;
        const std::vector<std::string>& items = two.items;
        QVERIFY(HistoryStore(path).save(two.clean()));
        AppModel first(LaunchOptions{.storePath = path});
        AppModel second(LaunchOptions{.storePath = path});
        QVERIFY(readListedRuns(first, 1, waitMs));
        QVERIFY(readListedRuns(second, 1, waitMs));
        AppModel* sessions[] = {&first, &second};
        for (size_t item = 0; item < items.size(); ++item) {
            AppModel& session = *sessions[item];
            const DeletionReport listed = session.operations().front();
            session.restore(*std::ranges::find(listed.records, items[item], &DeletionRecord::path), listed);
            QTRY_VERIFY_WITH_TIMEOUT(!session.restoring(), waitMs);
            QCOMPARE(session.errorMessage(), OptionalText());
        }
        QTRY_VERIFY_WITH_TIMEOUT(first.store()->operations(1).front().restorable().empty(), waitMs);
    }

    // A session's later change of one thing lands over its earlier one, also when the clock was
    // set back between them.
    void aSessionsLaterChangeLandsAfterTheClockWasSetBack() {
        HistoryStore store(std::nullopt);
        ReportSaver saver(std::chrono::hours(1));
        const Date now = std::chrono::system_clock::now();
        saver.write(store, {HistoryWrite::Watch{"/w", true}, now});
        saver.write(store, {HistoryWrite::Watch{"/w", false}, now - std::chrono::hours(1)});
        QVERIFY(saver.finish().empty());
        QVERIFY(store.watched().empty());
    }

    // Work queued among the writes (a read that shows them, an erase) runs after those given
    // before it, and before those given after it; behind a write the history refuses it is told
    // so at once rather than wait for the next try, also when the saver finishes.
    void aTaskRunsAfterTheWritesBeforeItOrIsToldOneWaits() {
        HistoryStore memory(std::nullopt);
        ReportSaver saver(std::chrono::hours(1));
        std::vector<std::string> seen;
        std::optional<bool> told;
        saver.write(memory, {HistoryWrite::Watch{"/before", true}});
        saver.after([&](bool written) {
            told = written;
            seen = memory.watched();
        });
        saver.write(memory, {HistoryWrite::Watch{"/after", true}});
        QVERIFY(saver.finish().empty());
        QCOMPARE(told, std::optional(true));
        QCOMPARE(seen, std::vector<std::string>{"/before"});

        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        HistoryStore store(path, 0);
        RawDatabase other(path);
        other.exec("BEGIN IMMEDIATE");
        for (const bool finishing : {false, true}) {
            ReportSaver refused(std::chrono::hours(1));
            TestGate ran;
            std::optional<bool> behind;
            refused.write(store, {HistoryWrite::Watch{"/w", true}});
            refused.after([&](bool written) {
                behind = written;
                ran.allow(1);
            });
            if (!finishing) ran.pass(); // told while the write waits an hour for its next try
            QCOMPARE(refused.finish().size(), size_t{1});
            QCOMPARE(behind, std::optional(false));
        }
    }

    // A session whose clock ran two hours ahead saved an action; the next session, its clock
    // right again, edits it: the later edit stays.
    void anEditMadeLaterWinsAfterASessionWhoseClockRanAhead() {
        const TempDir folder;
        const LaunchOptions launch{.storePath = folder / "history.sqlite"};
        const Date now = std::chrono::system_clock::now();
        const auto named = [](const char* name) {
            return Workflow{"mine", name, {WorkflowStep::report()}, false};
        };
        {
            AppModel ahead(launch, clockAt(now + std::chrono::hours(2)));
            ahead.save(named("Ahead"));
        }
        {
            AppModel right(launch, clockAt(now));
            waitForHistory(right);
            QCOMPARE(actionName(right, "mine"), std::string("Ahead"));
            right.save(named("Right"));
        }
        AppModel next(launch, clockAt(now + std::chrono::minutes(1)));
        waitForHistory(next);
        QCOMPARE(actionName(next, "mine"), std::string("Right"));
    }

    // Another instance, its clock two hours ahead, saves an action after this one started; this
    // one's later edit of it lands after that stamp, and stamping the edit reads nothing of the
    // history on the main thread: the saver stamps it as it lands.
    void anEditLandsAfterAnotherInstancesLaterStampWithNoReadOnTheMainThread() {
        const TempDir folder;
        const LaunchOptions launch{.storePath = folder / "history.sqlite"};
        const Date now = std::chrono::system_clock::now();
        const auto named = [](const char* name) {
            return Workflow{"mine", name, {WorkflowStep::report()}, false};
        };
        AppModel model(launch, clockAt(now));
        {
            HistoryStore other(*launch.storePath);
            const HistoryWrite ahead{
                HistoryWrite::Document{std::string(Workflow::documentKind), "mine", *named("Ahead").json()},
                now + std::chrono::hours(2)};
            QVERIFY(other.transaction([&] { return ahead.apply(other); }));
        }
        const std::thread::id mainThread = std::this_thread::get_id();
        std::vector<std::string> readOnMainThread;
        model.store()->observeStatements([&](std::string_view sql) {
            if (std::this_thread::get_id() == mainThread) readOnMainThread.emplace_back(sql);
        });
        model.save(named("Right"));
        QCOMPARE(readOnMainThread, std::vector<std::string>{});
        model.store()->observeStatements({});
        AppModel next(launch, clockAt(now));
        waitForHistory(next);
        QCOMPARE(actionName(next, "mine"), std::string("Right"));
    }

    // A cleanup saved with the clock right, then a Put Back made in a session whose clock was
    // set back two hours: the item reads as put back.
    void aPutBackMadeLaterWinsAfterTheClockWasSetBack() {
        const TwoItems two;
        const LaunchOptions launch{.storePath = two.path};
        const Date now = std::chrono::system_clock::now();
        const DeletionReport cleaned = two.clean();
        {
            AppModel right(launch, clockAt(now));
            right.absorb(ArrivingReport(cleaned));
        }
        {
            AppModel setBack(launch, clockAt(now - std::chrono::hours(2)));
            QVERIFY(readListedRuns(setBack, 1, waitMs));
            const DeletionReport listed = setBack.operations().front();
            setBack.restore(*std::ranges::find(listed.records, two.items[0], &DeletionRecord::path), listed);
            QTRY_VERIFY_WITH_TIMEOUT(!setBack.restoring(), waitMs);
            QCOMPARE(setBack.errorMessage(), OptionalText());
        }
        const std::optional<DeletionReport> stored = HistoryStore(two.path).report(cleaned.id);
        QVERIFY(stored);
        QCOMPARE(stored->restorable().size(), size_t{1});
        QCOMPARE(stored->restorable().front().path, two.items[1]);
    }

    // Erase History in one instance, then a Put Back in another that still lists the report:
    // nothing of the erased report comes back.
    void aPutBackAfterAnEraseInAnotherInstanceBringsNothingBack() {
        const TwoItems two;
        const LaunchOptions launch{.storePath = two.path};
        QVERIFY(HistoryStore(two.path).save(two.clean()));
        AppModel erasing(launch);
        {
            AppModel listing(launch);
            QVERIFY(readListedRuns(listing, 1, waitMs));
            const DeletionReport listed = listing.operations().front();
            erasing.eraseHistory();
            waitForHistory(erasing);
            QCOMPARE(erasing.errorMessage(), OptionalText());
            listing.restore(*std::ranges::find(listed.records, two.items[0], &DeletionRecord::path), listed);
            QTRY_VERIFY_WITH_TIMEOUT(!listing.restoring(), waitMs);
            QCOMPARE(contents(two.items[0]), std::string("aaa"));
        }
        QVERIFY(erasing.store()->operations(10).empty());
        QVERIFY(erasing.store()->summaries(10).empty());
    }

    // A Put Back given while its report's first copy waits for the file takes that copy's place;
    // erased meanwhile (by another instance), the report stays erased.
    void aPutBackTakingTheWaitingCopysPlaceLandsNothingAfterAnErase() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        HistoryStore store(path, 0);
        RawDatabase other(path);
        other.exec("BEGIN IMMEDIATE");
        ReportSaver saver(std::chrono::hours(1));
        ChangeClock clock;
        DeletionReport copy = report();
        copy.records = {DeletionRecord{.path = "/a"}, DeletionRecord{.path = "/b"}};
        saver.write(store, {HistoryWrite::Report{copy}, clock.stamp()});
        saver.wait(); // refused, and not tried again for an hour
        other.exec("COMMIT");
        QVERIFY(store.eraseAll(clock.stamp()));
        clock.observe(store.erasedAt());
        copy.records[0].restored = true;
        saver.write(store, {HistoryWrite::Report{copy, false, {"/a"}}, clock.stamp()});
        QVERIFY(saver.finish().empty());
        QVERIFY(store.operations(10).empty());
    }

    // A copy of a report given while an earlier copy is being written waits for that write and
    // lands after it: the copy in hand is never replaced, or the newer one (a Put Back's) would
    // be taken off the queue when the older one is done.
    void aCopyGivenWhileAnotherIsWrittenLandsAfterIt() {
        const TempDir folder;
        HistoryStore store(folder / "history.sqlite");
        TestGate gate;
        ReportSaver saver(std::chrono::hours(1), [&gate] { gate.pass(); });
        DeletionReport copy = report();
        copy.records.resize(2);
        saver.write(store, {HistoryWrite::Report{copy}});
        QTRY_COMPARE_WITH_TIMEOUT(gate.arrivals(), 1, waitMs); // the first copy is in hand
        copy.records[1].restored = true;
        saver.write(store, {HistoryWrite::Report{copy}});
        gate.open();
        saver.wait();
        const std::vector<DeletionReport> stored = store.operations(10);
        QCOMPARE(stored.size(), size_t{1});
        QVERIFY(stored[0].records[1].restored);
    }

    // A write that waits for the file when the history is erased was made before the erase:
    // it never lands after it, while a write made after the erase does.
    void aWriteWaitingAtAnEraseNeverLandsAfterIt() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        HistoryStore store(path, 0);
        RawDatabase other(path);
        other.exec("BEGIN IMMEDIATE");
        ReportSaver saver(std::chrono::hours(1));
        const DeletionReport before = report();
        saver.write(store, {HistoryWrite::Report{before}, std::chrono::system_clock::now()});
        saver.wait(); // refused, and not tried again for an hour
        other.exec("COMMIT");
        QVERIFY(store.eraseAll());
        const DeletionReport after = report();
        ChangeClock clock;
        clock.observe(store.newestStamp());
        saver.write(store, {HistoryWrite::Report{after}, clock.stamp()});
        QVERIFY(saver.finish().empty());
        QCOMPARE(idsOf(store.operations(10)), std::vector<std::string>{after.id});
    }

    // A journal that could not land at start (another process held the history) lands nothing
    // after an erase at the next start; what is written after the erase does.
    void aJournalNotLandedAtStartLandsNothingAfterAnErase() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        const LaunchOptions launch{.storePath = path};
        { const HistoryStore made(path); }
        {
            HistoryJournal ended(path); // a killed session's
            ended.recordCleanup(report());
            DeletionReport cleaned = report();
            cleaned.records.push_back(DeletionRecord{.path = "/gone"});
            ended.recordCleanup(cleaned);
            ended.write({HistoryWrite::Watch{folder.path(), true}, std::chrono::system_clock::now()});
        }
        RawDatabase other(path);
        const DeletionReport later = report();
        {
            other.exec("BEGIN IMMEDIATE");
            AppModel model(launch);
            QTRY_VERIFY_WITH_TIMEOUT(model.errorMessage() && !model.readingRuns(), waitMs);
            other.exec("COMMIT");
            QCOMPARE(journalsIn(folder.path()), 1);
            model.setErrorMessage(std::nullopt);
            model.eraseHistory();
            // A sample written under the lock waits for its next try, so the erase is told at
            // once and runs beside it: waited for in the history, before the lock is taken again.
            QTRY_VERIFY_WITH_TIMEOUT(model.store()->erasedAt(), waitMs);
            waitForHistory(model);
            QCOMPARE(model.errorMessage(), OptionalText());
            other.exec("BEGIN IMMEDIATE");
            model.absorb(
                ArrivingReport(later)); // waits for the file until the model ends: kept in its journal
        }
        other.exec("COMMIT");
        AppModel next(launch);
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(next.runs()), std::vector<std::string>{later.id}, waitMs);
        waitForHistory(next);
        QCOMPARE(next.errorMessage(), OptionalText());
        QVERIFY(next.watched().empty());
        QCOMPARE(journalsIn(folder.path()), 0);
    }

    // What the journal held before an erase (a cleanup's records) never lands after it.
    void eraseDropsWhatTheJournalHeldBeforeIt() {
        const TempDir folder;
        const std::string path = folder / "history.sqlite";
        const LaunchOptions launch{.storePath = path};
        const std::string item = folder.writeFile("old.bin", "old");
        RawDatabase other(path);
        const DeletionReport later = report();
        {
            AppModel model(launch);
            model.toggle(measuredItem(item));
            model.reviewBasket();
            model.confirm(*model.preview(), model.preview()->plan, false);
            QTRY_VERIFY_WITH_TIMEOUT(model.showResults(), waitMs);
            model.eraseHistory();
            waitForHistory(model);
            QVERIFY(model.operations().empty());
            other.exec("BEGIN IMMEDIATE");
            model.absorb(ArrivingReport(later));
        }
        other.exec("COMMIT");
        AppModel next(launch);
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(next.runs()), std::vector<std::string>{later.id}, waitMs);
    }

    // A session that ended without its normal end (killed) left its cleanup's journal: the next
    // start lists the run's report, from which Put Back brings its items back.
    void aKilledSessionsCleanupIsListedAtStartAndPutBack() {
        const TwoItems two;
        const std::string& path = two.path;
        const std::vector<std::string>& items = two.items;
        {
            // Ends without being removed, as a killed session's.
            const auto journal = std::make_shared<HistoryJournal>(path);
            (void)two.clean(HistoryJournal::forRun(journal));
        }
        QVERIFY(!std::filesystem::exists(items[0]));

        AppModel model(LaunchOptions{.storePath = path});
        QVERIFY(readListedRuns(model, 1, waitMs));
        const DeletionReport listed = model.operations().front();
        QVERIFY(listed.cancelled);
        QCOMPARE(listed.records.size(), size_t{2});
        QCOMPARE(journalsIn(two.folder.path()), 0);
        for (const DeletionRecord& record : listed.restorable()) {
            model.restore(record, listed);
            QTRY_VERIFY_WITH_TIMEOUT(!model.restoring(), waitMs);
        }
        QCOMPARE(model.errorMessage(), OptionalText());
        QCOMPARE(contents(items[0]), std::string("aaa"));
        QCOMPARE(contents(items[1]), std::string("bb"));
        QVERIFY(model.operations().front().restorable().empty());
    }

    // A killed session's journal lands after the model is built, off the main thread, with
    // History saying it reads meanwhile; a Put Back of its run given then waits until it landed.
    // The landing is held at its report's row (a statement off the main thread, under the
    // store's lock), so the model is built while it waits.
    void aKilledSessionsJournalLandsAfterTheStartAndAPutBackWaitsForIt() {
        const TwoItems two;
        const std::string& path = two.path;
        DeletionReport killed;
        {
            const auto journal = std::make_shared<HistoryJournal>(path);
            killed = two.clean(HistoryJournal::forRun(journal));
        }
        const auto gate = std::make_shared<TestGate>();
        ModelServices services;
        services.storeOpened = [gate, mainThread = std::this_thread::get_id()](HistoryStore& store) {
            store.observeStatements([gate, mainThread](std::string_view sql) {
                if (std::this_thread::get_id() != mainThread &&
                    sql.find("INTO operations") != std::string_view::npos)
                    gate->pass();
            });
        };
        // Called on the main thread, where the put-back is asked: counted as it happens.
        int putBacks = 0;
        services.putBackStarts = [&putBacks] { ++putBacks; };
        AppModel model(LaunchOptions{.storePath = path}, services);
        const auto opened = qScopeGuard([&] { gate->open(); });
        QVERIFY(model.readingRuns());
        QTRY_COMPARE_WITH_TIMEOUT(gate->arrivals(), 1, waitMs);
        QVERIFY(model.runs().empty());
        const DeletionRecord first = killed.restorable().front();
        model.restore(first, killed);
        QVERIFY(model.restoring());
        QCOMPARE(putBacks, 0);
        QVERIFY(!std::filesystem::exists(first.path));

        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(!model.restoring() && !model.readingRuns(), waitMs);
        QCOMPARE(putBacks, 1);
        QCOMPARE(model.errorMessage(), OptionalText());
        QVERIFY(std::filesystem::exists(first.path));
        QVERIFY(readListedRuns(model, 1, waitMs));
        QCOMPARE(model.operations().front().id, killed.id);
        QCOMPARE(model.operations().front().restorable().size(), killed.restorable().size() - 1);
    }
};

std::unique_ptr<QObject> makeHistoryWritesTest() { return std::make_unique<HistoryWritesTest>(); }

} // namespace pelx::test

#include "HistoryWritesTest.moc"
