// A session killed in the middle of a cleanup or an action: what the disk holds at that moment
// is all the next start has. The run is held by a gate at its second item, the journals beside
// the history are copied as a kill would leave them, and a model started on the copy lists the
// record of the item that already went to the Trash.
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <QTest>

#include "Model/AppModel.h"
#include "Model/ListedRuns.h"
#include "Model/ModelTestSuite.h"
#include "Model/TestGate.h"
#include "Platform/Files/BirthTime.h"
#include "Platform/Trash/Trash.h"
#include "StorageAccounting/Measure.h"
#include "Support/FileChecks.h"
#include "Support/InterferingTrasher.h"
#include "Support/LoopDisk.h"
#include "Support/PrivateMounts.h"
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

/// A session killed after noting the move of `relative` (made in `folder`) to `trashFolder` (or
/// the Trash of the disk of one of `volumeTops` it lies on) and making it, before its record: the journal
/// beside `history` holds one record done and the note. The run's id.
std::string endMidMove(const TempDir& folder, const std::string& history, const std::string& relative,
                       const std::string& trashFolder, std::vector<std::string> volumeTops = {}) {
    const std::string item = folder.writeFile(relative, "aaaa");
    HistoryJournal journal(history);
    DeletionReport sofar;
    sofar.id = DeletionReport::newId();
    sofar.started = std::chrono::system_clock::now();
    DeletionRecord done;
    done.path = folder / (relative + ".done");
    done.status = DeletionStatus::skipped;
    sofar.records = {done};
    if (!journal.recordCleanup(sofar)) return {};
    DeletionRecord pending;
    pending.path = item;
    pending.status = DeletionStatus::movedToTrash;
    struct stat status {};
    if (::lstat(item.c_str(), &status) != 0) return {};
    pending.trashIdentity = TrashedFile{uint64_t(status.st_ino), birthTimeAt(AT_FDCWD, item.c_str()), {}};
    const Trash::Move move =
        Trash(trashFolder, std::move(volumeTops))
            .moveToTrash(item, FileIdentity::of(status),
                         [&](const std::string& location, const TrashVolume& volume, const std::string&) {
                             pending.trashPath = location;
                             return journal.noteMove(sofar, pending, volume);
                         });
    return move.location ? sofar.id : std::string();
}

/// Services whose mount table holds only /proc: every disk is away.
ModelServices disksAway(const TempDir& folder) {
    folder.writeFile("away-proc/self/mountinfo", "1 0 0:99 / /proc rw - proc proc rw\n");
    ModelServices services;
    services.volumeSources.procRoot = folder / "away-proc";
    return services;
}

/// Services whose mount table holds the root disk and, at `folder/one`, a network disk that may
/// hang, asked with the tests' long time-out.
ModelServices withANetworkDiskAtOne(const TempDir& folder) {
    folder.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                            "2 1 0:50 / " +
                                                folder / "one" + " rw - fuse.sshfs a: rw\n");
    ModelServices services;
    services.volumeSources.procRoot = folder / "proc";
    services.volumeSources.networkTimeout = std::chrono::milliseconds(waitMs);
    return services;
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
            QVERIFY(readListedRuns(next, 1, waitMs));
            QCOMPARE(next.errorMessage(), OptionalText());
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

    // A session killed while moving an item to a Trash on a disk that is then away (its file
    // system mounted nowhere): the start lists the rest of the run and says that the move waits
    // for that Trash, offering to stop waiting; the start after the disk is back lists the item
    // too, and says nothing.
    void aMoveWaitingForATrashAwayIsSaidAtStartAndListedOnceBack() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        const std::string trashFolder = folder / "disk/Trash";
        const std::string item = folder / "home/a";
        const std::string run = endMidMove(folder, history, "home/a", trashFolder);
        std::filesystem::rename(folder / "disk", folder / "away");
        {
            AppModel next(storedIn(history), disksAway(folder));
            QTRY_VERIFY_WITH_TIMEOUT(!next.waitingTrashes().empty(), waitMs);
            QCOMPARE(next.waitingTrashes(), (std::vector<JournalRecovery::WaitingTrash>{{trashFolder, 1}}));
            QVERIFY(next.errorMessage());
            QVERIFY2(next.errorMessage()->find("cannot be read now") != std::string::npos,
                     next.errorMessage()->c_str());
            QVERIFY(readListedRuns(next, 1, waitMs));
            QCOMPARE(next.operations().front().records.size(), size_t{1});
        }
        std::filesystem::rename(folder / "away", folder / "disk");
        AppModel back(storedIn(history));
        QVERIFY(readListedRuns(back, 1, waitMs));
        QCOMPARE(back.errorMessage(), OptionalText());
        QCOMPARE(back.operations().front().id, run);
        QCOMPARE(back.operations().front().records.size(), size_t{2});
        QCOMPARE(back.operations().front().records.back().path, item);
    }

    // Stopping the wait for a disk that stays away lands the waiting record, said not to be
    // settled, and the start's message and its offer go.
    void stoppingTheWaitForADiskLandsItsRecordAsNotSettled() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        const std::string trashFolder = folder / "disk/Trash";
        const std::string run = endMidMove(folder, history, "home/a", trashFolder);
        std::filesystem::rename(folder / "disk", folder / "away");
        AppModel model(storedIn(history), disksAway(folder));
        QTRY_VERIFY_WITH_TIMEOUT(!model.waitingTrashes().empty(), waitMs);
        QVERIFY(readListedRuns(model, 1, waitMs));
        QCOMPARE(model.operations().front().records.size(), size_t{1});
        // What landed is read again off the main thread: the history may be held by another
        // instance meanwhile.
        const std::thread::id mainThread = std::this_thread::get_id();
        std::vector<std::string> readOnMainThread;
        model.store()->observeStatements([&](std::string_view sql) {
            if (std::this_thread::get_id() == mainThread) readOnMainThread.emplace_back(sql);
        });
        model.stopWaitingFor(trashFolder);
        QTRY_VERIFY_WITH_TIMEOUT(model.waitingTrashes().empty(), waitMs);
        QCOMPARE(model.errorMessage(), OptionalText());
        // The run's records, held since they were read, are read again once the record landed.
        QTRY_COMPARE_WITH_TIMEOUT(model.operations().front().records.size(), size_t{2}, waitMs);
        QCOMPARE(model.runs().front().records(), 2);
        model.store()->observeStatements({});
        QCOMPARE(readOnMainThread, std::vector<std::string>{});
        const DeletionRecord& landed = model.operations().front().records.back();
        QCOMPARE(landed.path, folder / "home/a");
        QVERIFY2(landed.detail.find("Not settled") != std::string::npos, landed.detail.c_str());
    }

    // "Stop waiting" pressed while the settle after the start still reads the disk: it is made
    // once that settle ends, so the record lands as not settled and nothing is said to wait; what
    // the first settle found wrong (a journal of another session ended since the start, with a
    // line that cannot be read) is still said.
    void stoppingTheWaitWhileASettleRunsIsMadeAfterIt() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        const std::string trashFolder = folder / "one/Trash";
        const std::string run = endMidMove(folder, history, "home/a", trashFolder);
        const auto gate = std::make_shared<TestGate>();
        ModelServices services = withANetworkDiskAtOne(folder);
        // The disk is silent, and says so only when the test lets it.
        services.volumeSources.space = [gate, disk = folder / "one"](const std::string& path) {
            if (path != disk) return std::optional(FileSystemSpace{1000, 500, false});
            gate->pass();
            return std::optional<FileSystemSpace>();
        };
        AppModel model(storedIn(history), services);
        // Written after the start landed the journals there, before the settle after it begins.
        folder.writeFile("history.sqlite.other.journal", "torn\n");
        QTRY_COMPARE_WITH_TIMEOUT(gate->arrivals(), 1, waitMs);
        model.stopWaitingFor(trashFolder);
        gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(model.runs().size(), size_t{1}, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.runs().front().records(), int64_t{2}, waitMs);
        QCOMPARE(model.runs().front().id, run);
        QTRY_VERIFY_WITH_TIMEOUT(model.waitingTrashes().empty(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(model.errorMessage(), waitMs);
        QVERIFY2(model.errorMessage()->find("could not be read: 1.") != std::string::npos,
                 model.errorMessage()->c_str());
        QVERIFY2(model.errorMessage()->find("cannot be read now") == std::string::npos,
                 model.errorMessage()->c_str());
    }

    // A record landed by stopping the wait for a Trash on a mount that may hang is corrected at a
    // later start once the mount answers: the start does not ask it, and the settle after the start
    // reads it, saying nothing.
    void aRecordLandedByStoppingTheWaitIsCorrectedAtALaterStart() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        const std::string trashFolder = folder / "one/Trash";
        const std::string run = endMidMove(folder, history, "home/a", trashFolder);
        const auto answers = std::make_shared<std::atomic<bool>>(false);
        ModelServices services = withANetworkDiskAtOne(folder);
        services.volumeSources.space = [answers](const std::string&) {
            return *answers ? std::optional(FileSystemSpace{1000, 500, false}) : std::nullopt;
        };
        {
            AppModel model(storedIn(history), services);
            QTRY_VERIFY_WITH_TIMEOUT(!model.waitingTrashes().empty(), waitMs);
            model.stopWaitingFor(trashFolder);
            QTRY_VERIFY_WITH_TIMEOUT(model.waitingTrashes().empty(), waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(model.runs().size(), size_t{1}, waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(model.runs().front().records(), int64_t{2}, waitMs);
        }
        *answers = true;
        AppModel later(storedIn(history), services);
        const auto corrected = [&] {
            if (later.operations().empty() || later.operations().front().records.size() != 2) return false;
            const DeletionRecord& record = later.operations().front().records.back();
            return record.detail.find("Not settled") == std::string::npos;
        };
        QVERIFY(readListedRuns(later, 1, waitMs));
        QTRY_VERIFY_WITH_TIMEOUT(corrected(), waitMs);
        QCOMPARE(later.operations().front().id, run);
        QCOMPARE(later.operations().front().records.back().path, folder / "home/a");
        QCOMPARE(later.operations().front().records.back().status, DeletionStatus::movedToTrash);
        QVERIFY(later.waitingTrashes().empty());
        QCOMPARE(later.errorMessage(), OptionalText());
    }

    // A disk away at the start and mounted while the program runs: what waits for it is settled
    // then, without a restart. A note said to wait lands as moved; a record landed by "Stop
    // waiting" as not settled is corrected. A real ext4 loop disk, away when the model starts.
    void aDiskMountedWhileTheProgramRunsIsSettledThen_data() {
        QTest::addColumn<bool>("stopWaiting");
        QTest::newRow("said to wait") << false;
        QTest::newRow("landed by Stop waiting") << true;
    }

    void aDiskMountedWhileTheProgramRunsIsSettledThen() {
        QFETCH(bool, stopWaiting);
        const TempDir folder;
        PrivateMounts mounts;
        const LoopDisk disk({"mkfs.ext4", "-q", "-F"}, 8 << 20);
        if (!disk.unavailable().empty()) QSKIP(disk.unavailable().c_str());
        const std::string stick = folder.makeDir("stick");
        if (const std::optional<std::string> why = mounts.mount(disk.device().c_str(), stick, "ext4", 0))
            QSKIP(why->c_str());
        const std::string history = folder / "history.sqlite";
        const std::string run = endMidMove(folder, history, "stick/a", folder / "home/Trash", {stick});
        QVERIFY(!run.empty());
        QCOMPARE(mounts.unmount(stick), std::nullopt);
        const auto record = [](const AppModel& model) -> const DeletionRecord& {
            return model.operations().front().records.back();
        };
        AppModel model(storedIn(history), ModelServices());
        QTRY_COMPARE_WITH_TIMEOUT(model.waitingTrashes().size(), size_t{1}, waitMs);
        const std::string trash = model.waitingTrashes().front().trash;
        if (stopWaiting) {
            model.stopWaitingFor(trash);
            QTRY_VERIFY_WITH_TIMEOUT(model.waitingTrashes().empty(), waitMs);
            // Held, as History's details hold it: read again once corrected.
            QVERIFY(readListedRuns(model, 1, waitMs));
            QVERIFY2(record(model).detail.find("Not settled") != std::string::npos,
                     record(model).detail.c_str());
        }
        QCOMPARE(mounts.mount(disk.device().c_str(), stick, "ext4", 0), std::nullopt);
        if (stopWaiting) {
            QTRY_VERIFY_WITH_TIMEOUT(record(model).detail.find("Not settled") == std::string::npos, waitMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(model.waitingTrashes().empty(), waitMs);
            QVERIFY(readListedRuns(model, 1, waitMs));
        }
        QCOMPARE(model.operations().front().id, run);
        QCOMPARE(record(model).path, stick + "/a");
        QCOMPARE(record(model).status, DeletionStatus::movedToTrash);
        QVERIFY(record(model).trashPath && record(model).trashPath->starts_with(trash + "/files/"));
        QVERIFY(exists(*record(model).trashPath));
        QVERIFY(model.waitingTrashes().empty());
    }

    // A change of mounts that settles nothing (a disk of no note mounted) leaves the waiting the
    // user dismissed unsaid, though the notes still waiting are carried to a new journal each
    // time; so do changes told close together (a stick's two partitions mounted one after the
    // other), the second while the settle the first asked still runs. The changes are told here
    // as the watch tells them, the second once the first's settle is running.
    void mountsChangingWhileNotesWaitLeaveADismissedWaitUnsaid() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        QVERIFY(!endMidMove(folder, history, "home/a", folder / "disk/Trash").empty());
        std::filesystem::rename(folder / "disk", folder / "away");
        AppModel model(storedIn(history), disksAway(folder));
        QTRY_VERIFY_WITH_TIMEOUT(model.sayingWhatWaits(), waitMs);
        QVERIFY(!model.settling_);
        model.setErrorMessage(std::nullopt);
        model.settleWaitingNotes({}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!model.settling_, waitMs);
        QCOMPARE(model.errorMessage(), OptionalText());
        model.settleWaitingNotes({}, true);
        QVERIFY(model.settling_);
        model.settleWaitingNotes({}, true);
        QVERIFY(model.settleAgain_);
        QTRY_VERIFY_WITH_TIMEOUT(!model.settling_ && !model.settleAgain_, waitMs);
        QCOMPARE(model.errorMessage(), OptionalText());
        QCOMPARE(model.waitingTrashes().size(), size_t{1});
        // One not asked quietly meanwhile (at a landing's end, a "Stop waiting") still says it.
        model.settleWaitingNotes({}, true);
        model.settleWaitingNotes({});
        QTRY_VERIFY_WITH_TIMEOUT(!model.settling_ && !model.settleAgain_, waitMs);
        QVERIFY(model.sayingWhatWaits());
    }

    // Moves noted toward two Trashes on mounts that may hang are not settled before the window
    // shows: the model is built without asking either mount, and their records join the run's
    // report once the reading after it asked them.
    void notesOnMountsThatMayHangAreSettledAfterTheStart() {
        const TempDir folder;
        const std::string history = folder / "history.sqlite";
        const std::string first = endMidMove(folder, history, "home/a", folder / "one/Trash");
        const std::string second = endMidMove(folder, history, "home/b", folder / "two/Trash");
        folder.writeFile("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                "2 1 0:50 / " +
                                                    folder / "one" +
                                                    " rw - fuse.sshfs a: rw\n"
                                                    "3 1 0:51 / " +
                                                    folder / "two" + " rw - fuse.sshfs b: rw\n");
        struct Asked {
            std::mutex lock;
            std::set<std::string> mounts;
        };
        const auto asked = std::make_shared<Asked>();
        ModelServices services;
        services.volumeSources.procRoot = folder / "proc";
        // The mounts answer at once: a time-out as long as the test's wait keeps a loaded machine
        // from reading the answer's thread as a silent disk.
        services.volumeSources.networkTimeout = std::chrono::milliseconds(waitMs);
        services.volumeSources.space = [asked](const std::string& path) {
            const std::lock_guard hold(asked->lock);
            asked->mounts.insert(path);
            return std::optional(FileSystemSpace{1000, 500, false});
        };
        const auto recordsOf = [](const AppModel& model, const std::string& run) {
            for (const ReportSummary& listed : model.runs())
                if (listed.id == run) return listed.records();
            return int64_t{0};
        };
        AppModel model(storedIn(history), services);
        {
            const std::lock_guard hold(asked->lock);
            QVERIFY(!asked->mounts.contains(folder / "one"));
            QVERIFY(!asked->mounts.contains(folder / "two"));
        }
        // The reports are listed from the background, each once with the record the start could
        // not settle, which joins it once the mounts were asked.
        QTRY_COMPARE_WITH_TIMEOUT(recordsOf(model, first), int64_t{2}, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(recordsOf(model, second), int64_t{2}, waitMs);
        QVERIFY(model.waitingTrashes().empty());
        QCOMPARE(model.errorMessage(), OptionalText());
    }
};

std::unique_ptr<QObject> makeKilledRunTest() { return std::make_unique<KilledRunTest>(); }

} // namespace pelx::test

#include "KilledRunTest.moc"
