// A session killed in the middle of a cleanup or an action: what the disk holds at that moment
// is all the next start has. The run is held by a gate at its second item, the journals beside
// the history are copied as a kill would leave them, and a model started on the copy lists the
// record of the item that already went to the Trash.
#include <fcntl.h>
#include <filesystem>

#include <QTest>

#include "Model/AppModel.h"
#include "Model/ModelTestSuite.h"
#include "Model/TestGate.h"
#include "Platform/Files/BirthTime.h"
#include "Platform/Trash/Trash.h"
#include "StorageAccounting/Measure.h"
#include "Support/InterferingTrasher.h"
#include "Support/TempDir.h"

namespace pelx::test {

namespace {

constexpr int waitMs = 60'000;

LaunchOptions storedIn(const std::string& history) {
    LaunchOptions launch;
    launch.storePath = history;
    return launch;
}

CleanupItem measuredItem(const std::string& path) {
    CleanupItem item;
    item.path = path;
    item.measurement = Measure::item(path).value();
    return item;
}

/// A model on a history file in `folder` whose cleanups and actions move items to the sandbox
/// Trash once `gate` lets each through. The gate opens before the model goes.
struct GatedModel {
    explicit GatedModel(const std::string& history) {
        ModelServices services;
        services.trasher = [gate = gate](const std::string& home,
                                         const std::optional<VolumeSources>& volumes) {
            return std::make_shared<InterferingTrasher>(ModelServices().trasher(home, volumes),
                                                        [gate] { gate->pass(); });
        };
        model = std::make_unique<AppModel>(storedIn(history), services);
    }
    ~GatedModel() { gate->open(); }

    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    std::unique_ptr<AppModel> model;
};

/// Copies the journals beside `history` next to `copy`, under its name, as a kill leaves them
/// for the next start.
void copyJournals(const std::string& history, const std::string& copy) {
    const std::filesystem::path from(history);
    const std::string prefix = HistoryJournal::namePrefix(from.filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(from.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(HistoryJournal::nameSuffix)) continue;
        std::filesystem::copy_file(entry.path(),
                                   HistoryJournal::namePrefix(copy) + name.substr(prefix.size()));
    }
}

} // namespace

class KilledRunTest : public QObject {
    Q_OBJECT

private slots:
    void theRecordsOfAKilledRunAreListedAtTheNextStart_data() {
        QTest::addColumn<bool>("action");
        QTest::newRow("cleanup") << false;
        QTest::newRow("saved action") << true;
    }

    void theRecordsOfAKilledRunAreListedAtTheNextStart() {
        QFETCH(bool, action);
        const TempDir folder;
        const std::string history = folder / "live/history.sqlite";
        folder.makeDir("live");
        const std::string copies = folder.makeDir("copies");
        // Three copies of one content: the duplicate search of an action keeps the first.
        const std::string same(70'000, 'x');
        const std::vector<std::string> files{folder.writeFile("copies/a.bin", same),
                                             folder.writeFile("copies/b.bin", same),
                                             folder.writeFile("copies/c.bin", same)};
        GatedModel gated(history);
        AppModel& model = *gated.model;
        gated.gate->allow(1);
        if (action) {
            model.run(Workflow{"held",
                               "Held",
                               {WorkflowStep::scanFolder(copies), WorkflowStep::findDuplicates(0),
                                WorkflowStep::review(), WorkflowStep::moveToTrash()},
                               false});
            QTRY_VERIFY_WITH_TIMEOUT(model.preview() && model.preview()->continuation, waitMs);
        } else {
            model.select({measuredItem(files[1]), measuredItem(files[2])});
            model.reviewBasket();
        }
        QCOMPARE(model.preview()->plan.items().size(), size_t{2});
        model.confirm(*model.preview(), model.preview()->plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(gated.gate->arrivals() == 2, waitMs); // the first item is in the Trash

        const std::string killed = folder / "killed/history.sqlite";
        folder.makeDir("killed");
        copyJournals(history, killed);
        {
            AppModel next(storedIn(killed));
            QCOMPARE(next.errorMessage(), OptionalText());
            QTRY_COMPARE_WITH_TIMEOUT(next.operations().size(), size_t{1}, waitMs);
            const DeletionReport& listed = next.operations().front();
            QVERIFY(listed.cancelled);
            QCOMPARE(listed.records.size(), size_t{1});
            QCOMPARE(listed.records.front().status, DeletionStatus::movedToTrash);
            QVERIFY(!std::filesystem::exists(listed.records.front().path));
        }

        gated.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(model.showResults() && !model.runningWorkflow(), waitMs);
        QCOMPARE(model.lastReport()->count(DeletionStatus::movedToTrash), 2);
    }

    // A session killed while moving an item to a Trash on a disk that is then away: the start
    // lists the rest of the run and says that the move waits for that Trash; the start after
    // the disk is back lists the item too, and says nothing.
    void aMoveWaitingForATrashAwayIsSaidAtStartAndListedOnceBack() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        const std::string item = folder.writeFile("home/a", "aaaa");
        const std::string trashFolder = folder / "disk/Trash";
        const std::string run = DeletionReport::newId();
        {
            HistoryJournal journal(history);
            DeletionReport sofar;
            sofar.id = run;
            sofar.started = std::chrono::system_clock::now();
            DeletionRecord done;
            done.path = folder / "home/done";
            done.status = DeletionStatus::skipped;
            sofar.records = {done};
            QVERIFY(journal.recordCleanup(sofar));
            DeletionRecord pending;
            pending.path = item;
            pending.status = DeletionStatus::movedToTrash;
            struct stat status {};
            QCOMPARE(::lstat(item.c_str(), &status), 0);
            pending.trashIdentity =
                TrashedFile{uint64_t(status.st_ino), birthTimeAt(AT_FDCWD, item.c_str()), {}};
            const Trash::Move move =
                Trash(trashFolder, {})
                    .moveToTrash(item, FileIdentity::of(status),
                                 [&](const std::string& location, const TrashVolume& volume) {
                                     pending.trashPath = location;
                                     return journal.noteMove(sofar, pending, volume);
                                 });
            QVERIFY(move.location);
        } // killed before its record
        std::filesystem::rename(folder / "disk", folder / "away");
        {
            AppModel next(storedIn(history));
            QVERIFY(next.errorMessage());
            QVERIFY2(next.errorMessage()->find("cannot be read now") != std::string::npos,
                     next.errorMessage()->c_str());
            QTRY_COMPARE_WITH_TIMEOUT(next.operations().size(), size_t{1}, waitMs);
            QCOMPARE(next.operations().front().records.size(), size_t{1});
        }
        std::filesystem::rename(folder / "away", folder / "disk");
        AppModel back(storedIn(history));
        QCOMPARE(back.errorMessage(), OptionalText());
        QTRY_COMPARE_WITH_TIMEOUT(back.operations().size(), size_t{1}, waitMs);
        QCOMPARE(back.operations().front().id, run);
        QCOMPARE(back.operations().front().records.size(), size_t{2});
        QCOMPARE(back.operations().front().records.back().path, item);
    }
};

std::unique_ptr<QObject> makeKilledRunTest() { return std::make_unique<KilledRunTest>(); }

} // namespace pelx::test

#include "KilledRunTest.moc"
