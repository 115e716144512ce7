// What the model does when the history file cannot take a write: refused for good (the file is
// read-only or made by another version) or for a while (a lock held by another process).
#include <QTest>

#include "Actions/WorkflowStep.h"
#include "Model/AppModel.h"
#include "Model/ModelTestSuite.h"
#include "Persistence/RawDatabase.h"
#include "StorageAccounting/Localizer.h"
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
        model.absorb(report());
        QCOMPARE(model.operations().size(), std::size_t{1});
        QCOMPARE(model.errorMessage(), OptionalText(reason));
        model.setErrorMessage(std::nullopt);
        model.eraseHistory();
        QCOMPARE(model.operations().size(), std::size_t{1});
        QCOMPARE(model.errorMessage(), OptionalText(reason));

        AppModel writable(LaunchOptions{.storePath = "memory"});
        QCOMPARE(writable.historyWriteRefusal(), OptionalText());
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
        model.absorb(cleaned);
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
};

std::unique_ptr<QObject> makeHistoryWritesTest() { return std::make_unique<HistoryWritesTest>(); }

} // namespace pelx::test

#include "HistoryWritesTest.moc"
