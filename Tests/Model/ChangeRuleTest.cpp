/*
 * Checks how often AppModel announces a change when a property is assigned twice. Some properties
 * compare the new value with the current one and stay silent when they are equal; others notify on
 * each assignment. A table holds a signal, two assignments and the expected total for each case,
 * and one loop runs every row against its own model, with a spy attached just before the first
 * assignment. The totals depend on the values a model starts with, and a separate test pins many
 * of those.
 */
#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "Model/AppModel.h"
#include "Model/ModelTestSuite.h"

namespace pelx {

/// The change rule property by property: each row makes two assignments to a fresh model and
/// counts the notifications of that property.
class ChangeRuleTest : public QObject {
    Q_OBJECT

    using Assign = std::function<void(AppModel&)>;
    // The expected number is the total over both assignments: 0 if both were silent, 1 if one of
    // them notified, 2 if both did.
    struct Row {
        const char* name;
        // A pointer to a signal without arguments; a signal that carries a value doesn't fit this
        // type.
        void (AppModel::*signal)();
        // The model comes in as an argument because the table is built before the models exist.
        Assign first;
        Assign second;
        int notifications;
    };

    // Keeps the history in memory, so rows and tests share no stored state through a file.
    static LaunchOptions memoryStore() {
        LaunchOptions launch;
        launch.storePath = "memory";
        return launch;
    }

    // Fills in the path alone. Two items made from the same path are equal, which the rows that
    // assign equal lists or baskets rely on.
    static CleanupItem item(std::string path) {
        CleanupItem made;
        made.path = std::move(path);
        return made;
    }

private slots:
    void freshModel() {
        const AppModel model(memoryStore());
        // The "section, back" row starts here: overview to trash to overview makes two changes.
        QCOMPARE(model.section(), AppSection::overview);
        // With 1 as the start, the "duplicate minimum" row is silent for its first assignment of 1
        // and notifies for 5, hence its total of 1.
        QCOMPARE(model.duplicateMinimumMB(), 1);
        QCOMPARE(model.similarMode(), SimilarMode::fast);
        QCOMPARE(model.similarProgress().stage, std::string("fingerprint"));
        // Assigning the built-ins to a fresh model is therefore no change, and in the workflows
        // row only the empty list that follows notifies.
        QCOMPARE(model.workflows(), Workflow::builtIns());
        QCOMPARE(model.scanPhase(), TaskPhase::idle());
        // No map selection is not the same as selecting node 0, so the first setMapSelection(0)
        // notifies and the second doesn't. The missing ticker is why assigning a null one stays
        // silent.
        QVERIFY(!model.scan() && !model.scanner() && !model.ticker() && !model.mapSelection());
        QCOMPARE(model.treeVersion(), qint64{0});
        // Unlike the ticker, the sampler exists from the start, so its row can hand the model back
        // its own timer and expect silence.
        QVERIFY(model.sampler());
        QVERIFY(model.basket().empty() && model.operations().empty() && model.caches().empty());
    }

    void changeRule() {
        // The lambdas capture copies of this list, so a reload compares equal by content and not
        // by being the same object.
        const CleanupItemList list{item("/a"), item("/b")};
        const CleanupItemList other{item("/a")};
        // A row that repeats one new value tells the two kinds of property apart. Section trash
        // twice gives 1, because the second assignment finds trash already there; scan progress
        // twice gives 2, although both values are equal. A property that compares gives 0 when
        // even the first value matches the start, as with map focus 0, and 2 when both assignments
        // differ from what they replace, as with failed "x" and then failed "y". A new property
        // needs a row that could fail if its setter were of the other kind.
        const std::vector<Row> rows{
            {"section, equal", &AppModel::sectionChanged,
             [](AppModel& m) { m.setSection(AppSection::trash); },
             [](AppModel& m) { m.setSection(AppSection::trash); }, 1},
            {"section, back", &AppModel::sectionChanged, [](AppModel& m) { m.setSection(AppSection::trash); },
             [](AppModel& m) { m.setSection(AppSection::overview); }, 2},
            {"phase failed, same message", &AppModel::scanPhaseChanged,
             [](AppModel& m) { m.setScanPhase(TaskPhase::failed("x")); },
             [](AppModel& m) { m.setScanPhase(TaskPhase::failed("x")); }, 1},
            {"phase failed, other message", &AppModel::cachesPhaseChanged,
             [](AppModel& m) { m.setCachesPhase(TaskPhase::failed("x")); },
             [](AppModel& m) { m.setCachesPhase(TaskPhase::failed("y")); }, 2},
            {"phase idle to idle", &AppModel::duplicatePhaseChanged,
             [](AppModel& m) { m.setDuplicatePhase(TaskPhase::idle()); },
             [](AppModel& m) { m.setDuplicatePhase(TaskPhase::idle()); }, 0},
            {"phase done to failed empty", &AppModel::trashPhaseChanged,
             [](AppModel& m) { m.setTrashPhase(TaskPhase::done()); },
             [](AppModel& m) { m.setTrashPhase(TaskPhase::failed("")); }, 2},
            {"map selection: root differs from none", &AppModel::mapSelectionChanged,
             [](AppModel& m) { m.setMapSelection(0); }, [](AppModel& m) { m.setMapSelection(0); }, 1},
            {"map focus equal", &AppModel::mapFocusChanged, [](AppModel& m) { m.setMapFocus(0); },
             [](AppModel& m) { m.setMapFocus(0); }, 0},
            {"candidate list reloaded unchanged", &AppModel::cachesChanged,
             [list](AppModel& m) { m.setCaches(list); }, [list](AppModel& m) { m.setCaches(list); }, 1},
            {"candidate list changed", &AppModel::developerChanged,
             [list](AppModel& m) { m.setDeveloper(list); }, [other](AppModel& m) { m.setDeveloper(other); },
             2},
            {"build artifacts", &AppModel::buildArtifactsChanged,
             [list](AppModel& m) { m.setBuildArtifacts(list); },
             [list](AppModel& m) { m.setBuildArtifacts(list); }, 1},
            {"scan progress always", &AppModel::scanProgressChanged,
             [](AppModel& m) { m.setScanProgress(ScanProgress()); },
             [](AppModel& m) { m.setScanProgress(ScanProgress()); }, 2},
            {"duplicate progress always", &AppModel::duplicateProgressChanged,
             [](AppModel& m) { m.setDuplicateProgress({}); }, [](AppModel& m) { m.setDuplicateProgress({}); },
             2},
            {"similar progress always", &AppModel::similarProgressChanged,
             [](AppModel& m) { m.setSimilarProgress({}); }, [](AppModel& m) { m.setSimilarProgress({}); }, 2},
            {"scan result always", &AppModel::scanChanged, [](AppModel& m) { m.setScan(std::nullopt); },
             [](AppModel& m) { m.setScan(std::nullopt); }, 2},
            {"duplicates always", &AppModel::duplicatesChanged,
             [](AppModel& m) { m.setDuplicates(DuplicateResult()); },
             [](AppModel& m) { m.setDuplicates(DuplicateResult()); }, 2},
            {"similar always", &AppModel::similarChanged, [](AppModel& m) { m.setSimilar(std::nullopt); },
             [](AppModel& m) { m.setSimilar(std::nullopt); }, 2},
            {"preview always", &AppModel::previewChanged, [](AppModel& m) { m.setPreview(std::nullopt); },
             [](AppModel& m) { m.setPreview(std::nullopt); }, 2},
            {"scanner always", &AppModel::scannerChanged, [](AppModel& m) { m.setScanner(nullptr); },
             [](AppModel& m) { m.setScanner(nullptr); }, 2},
            {"duplicate finder always", &AppModel::duplicateFinderChanged,
             [](AppModel& m) { m.setDuplicateFinder(nullptr); },
             [](AppModel& m) { m.setDuplicateFinder(nullptr); }, 2},
            {"similar finder always", &AppModel::similarFinderChanged,
             [](AppModel& m) { m.setSimilarFinder(nullptr); },
             [](AppModel& m) { m.setSimilarFinder(nullptr); }, 2},
            {"engine always", &AppModel::engineChanged, [](AppModel& m) { m.setEngine(nullptr); },
             [](AppModel& m) { m.setEngine(nullptr); }, 2},
            {"ticker absent to absent", &AppModel::tickerChanged, [](AppModel& m) { m.setTicker(nullptr); },
             [](AppModel& m) { m.setTicker(nullptr); }, 0},
            {"sampler: the same timer again", &AppModel::samplerChanged,
             [](AppModel& m) { m.setSampler(m.sampler()); }, [](AppModel& m) { m.setSampler(m.sampler()); },
             0},
            {"basket: removing a missing path", &AppModel::basketChanged,
             [](AppModel& m) { m.removeFromBasket("/nowhere"); },
             [](AppModel& m) { m.removeFromBasket("/nowhere"); }, 2},
            {"basket whole, equal", &AppModel::basketChanged,
             [](AppModel& m) {
                 // Assigning the whole basket compares it with the current one, while removing a
                 // path from it notifies even if the path wasn't there, as the row above expects.
                 m.setBasket({{"/a", item("/a")}});
             },
             [](AppModel& m) {
                 // A second map built anew with the same key and item: equal contents are enough
                 // to keep the setter silent.
                 m.setBasket({{"/a", item("/a")}});
             },
             1},
            {"tree version in place", &AppModel::treeVersionChanged,
             [](AppModel& m) { m.raiseTreeVersion(); }, [](AppModel& m) { m.raiseTreeVersion(); }, 2},
            {"folder samples entry in place", &AppModel::folderSamplesChanged,
             [](AppModel& m) { m.setFolderSamplesEntry("/w", {}); },
             [](AppModel& m) { m.setFolderSamplesEntry("/w", {}); }, 2},
            {"associated entry in place", &AppModel::associatedChanged,
             [](AppModel& m) { m.setAssociatedEntry("/A.app", {}); },
             [](AppModel& m) { m.setAssociatedEntry("/A.app", {}); }, 2},
            {"error message shown again", &AppModel::errorMessageChanged,
             [](AppModel& m) { m.setErrorMessage("boom"); }, [](AppModel& m) { m.setErrorMessage("boom"); },
             1},
            {"error message replaced", &AppModel::errorMessageChanged,
             [](AppModel& m) { m.setErrorMessage("a"); },
             [](AppModel& m) { m.setErrorMessage(std::nullopt); }, 2},
            {"duplicate minimum", &AppModel::duplicateMinimumMBChanged,
             [](AppModel& m) { m.setDuplicateMinimumMB(1); }, [](AppModel& m) { m.setDuplicateMinimumMB(5); },
             1},
            {"similar mode", &AppModel::similarModeChanged,
             [](AppModel& m) { m.setSimilarMode(SimilarMode::thorough); },
             [](AppModel& m) { m.setSimilarMode(SimilarMode::thorough); }, 1},
            {"selected app", &AppModel::selectedAppChanged, [](AppModel& m) { m.setSelectedApp("/A.app"); },
             [](AppModel& m) { m.setSelectedApp("/A.app"); }, 1},
            {"booleans", &AppModel::cleaningChanged, [](AppModel& m) { m.setCleaning(false); },
             [](AppModel& m) { m.setCleaning(true); }, 1},
            {"counters", &AppModel::cleanupDoneChanged, [](AppModel& m) { m.setCleanupDone(3); },
             [](AppModel& m) { m.setCleanupDone(3); }, 1},
            {"workflows equal to the built-ins", &AppModel::workflowsChanged,
             [](AppModel& m) { m.setWorkflows(Workflow::builtIns()); },
             [](AppModel& m) { m.setWorkflows({}); }, 1},
            {"watched", &AppModel::watchedChanged, [](AppModel& m) { m.setWatched({"/w"}); },
             [](AppModel& m) { m.setWatched({"/w"}); }, 1},
            {"monitoring start", &AppModel::monitoringStartChanged,
             [](AppModel& m) { m.setMonitoringStart(Date{}); },
             [](AppModel& m) { m.setMonitoringStart(Date{}); }, 1},
        };
        for (const Row& row : rows) {
            // A new model for each row, so that a value left by one row can't turn the next row's
            // change into a repeat.
            AppModel model(memoryStore());
            // The start sequence may already have set some values; count from here.
            model.setScanPhase(TaskPhase::idle());
            // Both phases are put back to idle before the spy exists, so these calls are not
            // counted. The rows that then assign a failed phase start from a known value and see a
            // real change.
            model.setCachesPhase(TaskPhase::idle());
            // Counts from here on. The loop neither waits nor runs the event loop itself, so the
            // total comes from the two assignments below.
            QSignalSpy spy(&model, row.signal);
            row.first(model);
            row.second(model);
            // The message names the row and the number actually seen, as in "section, equal: 2
            // notifications". The macro leaves the test at the first mismatch, so later rows go
            // unchecked until that one passes.
            QVERIFY2(spy.count() == row.notifications,
                     qPrintable(QString("%1: %2 notifications").arg(row.name).arg(spy.count())));
        }
    }
};

} // namespace pelx

namespace pelx::test {
// The class sits in the enclosing namespace, so its name is found from here without a prefix. The
// caller owns the object it gets.
std::unique_ptr<QObject> makeChangeRuleTest() { return std::make_unique<ChangeRuleTest>(); }
} // namespace pelx::test

#include "ChangeRuleTest.moc"
