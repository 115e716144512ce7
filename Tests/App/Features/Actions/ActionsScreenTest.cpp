// The actions screen and the action editor against a real model (history in memory, sandbox
// home): the built-in cards, the editor's validation messages, saving, editing in place and
// deleting saved actions, and a new action run to its confirmed review and into the history.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QToolButton>

#include <fstream>

#include "AppTestMain.h"
#include "Features/Actions/ActionsScreen.h"
#include "Features/Actions/WorkflowEditor.h"
#include "Features/History/HistoryScreen.h"
#include "Model/AppModel.h"

using namespace pelx;

namespace {

// Every model in these tests is built from this, so each starts with the four built-in actions and
// nothing saved. Counts such as 5 after one save rest on that.
LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    return launch;
}

// Finds a step by the title shown in the editor's menu, so the tests build actions from the same
// templates as a user. The home is the process's HOME; folders left out means that no user folders
// are known. An unknown title ends the whole program, which keeps a renamed template from passing
// unnoticed.
WorkflowStep paletteStep(const char* title,
                         const std::optional<platform::UserFolders>& folders = std::nullopt) {
    for (const auto& entry : WorkflowEditor::palette(qEnvironmentVariable("HOME").toStdString(), folders))
        if (std::string_view(entry.title) == title) return entry.step;
    qFatal("no template %s", title);
}

/// Opens the editor through "New Action…" and gives it back.
WorkflowEditor* openNewEditor(ActionsScreen& screen) {
    // click() runs its handlers before it returns, so the editor can be looked up right away. The
    // search starts at the top-level window, and the result is null if no editor opened.
    screen.findChild<QAbstractButton*>("actions.new")->click();
    return screen.window()->findChild<WorkflowEditor*>("editor");
}

// Triggers the item in the button's menu directly, without opening the menu, which would wait for
// input. The step is appended, so the order of the calls is the order of the steps.
void addStep(WorkflowEditor& editor, const char* title) {
    auto* add = editor.findChild<QToolButton*>("editor.addStep");
    for (QAction* item : add->menu()->actions())
        if (item->text() == QString::fromUtf8(title)) return item->trigger();
    qFatal("no menu item %s", title);
}

// Returns the ids in the order in which the cards are found, without the common prefix. The tests
// compare that order, and mid(4) skips the built-in cards, which come first.
QStringList cardIds(const QWidget& screen) {
    QStringList ids;
    for (QWidget* card : screen.findChildren<QWidget*>(QRegularExpression("^actions\\.card\\.")))
        ids << card->objectName().mid(QStringLiteral("actions.card.").size());
    return ids;
}

} // namespace

// Each test that needs a model builds its own, along with its screen. Widgets are found by object
// name, so names such as "actions.new" or "editor.save" are a contract with the screen and the
// editor: renaming one breaks the lookup here. Plain comparisons follow what happens within a
// click; the QTRY macros run the event loop for work that ends later, such as rebuilt cards, a
// closed editor or a background run.
class ActionsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void validationMessagesFollowTheStepOrder() {
        const std::string noStep = "The action has no step.";
        const std::string needsScan = "“Find duplicates” needs a scan step before it.";
        const std::string needsReview =
            "“Move to Trash” must come right after “Review and confirm”. An action can "
            "never remove files you have not seen.";
        // Order decides each case. A scan must stand before the duplicate search. Between review
        // and trash a report is accepted but an analysis is not, and a second trash step fails
        // because the one review before it serves only the first.
        const struct {
            std::vector<const char*> steps;
            std::optional<std::string> message;
        } cases[] = {
            {{}, noStep},
            {{"Find duplicates (1 MB+)", "Scan Home Folder"}, needsScan},
            {{"Scan Home Folder", "Find duplicates (1 MB+)"}, std::nullopt},
            {{"Review and confirm", "Create report", "Move to Trash"}, std::nullopt},
            {{"Review and confirm", "Analyze caches and logs", "Move to Trash"}, needsReview},
            {{"Move to Trash"}, needsReview},
            {{"Review and confirm", "Move to Trash", "Move to Trash"}, needsReview},
        };
        for (const auto& [titles, message] : cases) {
            Workflow workflow{"X", "My action", {}, false};
            for (const char* title : titles) workflow.steps.push_back(paletteStep(title));
            // An empty optional means the action is valid, so the whole optional is compared and
            // not just its text.
            QCOMPARE(WorkflowEditor::validationMessage(workflow), message);
        }
    }

    void logTimesShowSecondsWithoutTheZone() {
        // An hour past 12 tells the 12-hour clock from the 24-hour one, and the single-digit
        // minute and second show whether the zero is kept.
        const QTime time(15, 4, 5);
        const struct {
            const char* locale;
            const char* shown;
        } cases[] = {{"en_US", "3:04:05\u202fPM"}, {"de_DE", "15:04:05"}, {"en_GB", "15:04:05"}};
        for (const auto& c : cases) {
            const QString shown = ActionsScreen::logTime(time, QLocale(QString::fromLatin1(c.locale)));
            // Some locale tables put a narrow space before the day period, others a plain one.
            QCOMPARE(QString(shown).replace(QChar(0x202F), u' '),
                     QString::fromUtf8(c.shown).replace(QChar(0x202F), u' '));
        }
        // Whatever the wording of the style, the seconds stay and the zone goes.
        const QString french = ActionsScreen::logTime(time, QLocale(QStringLiteral("fr_CA")));
        // The minutes are 04 and the hour is 15, so "05" can only come from the seconds.
        QVERIFY2(french.contains(QStringLiteral("05")) && !french.contains(QStringLiteral("UTC")),
                 qPrintable(french));
    }

    void thePaletteScansTheProcessHome() {
        const std::string home = qEnvironmentVariable("HOME").toStdString();
        QCOMPARE(paletteStep("Scan Home Folder").path(), home);
        QCOMPARE(paletteStep("Scan Downloads").path(), home + "/Downloads");
        platform::UserFolders folders;
        // Equal folder and target stand for an ordinary folder that is not a link.
        folders.downloads = folders.downloadsTarget = home + "/Téléchargements";
        QCOMPARE(paletteStep("Scan Downloads", folders).path(), home + "/Téléchargements");
        // A linked folder is scanned where it leads: a scan never starts at a link.
        folders.downloadsTarget = "/mnt/data/Téléchargements";
        QCOMPARE(paletteStep("Scan Downloads", folders).path(), std::string("/mnt/data/Téléchargements"));
        // Known user folders without a downloads entry fall back to the same path as no user
        // folders at all.
        QCOMPARE(paletteStep("Scan Downloads", platform::UserFolders{}).path(), home + "/Downloads");
        QCOMPARE(WorkflowEditor::palette(home, std::nullopt).size(), size_t(9));

        // The editor takes the downloads folder of the process's home as the model read it at
        // start, whatever home the model was given; it never reads the folders itself.
        const QString userDirs = QString::fromStdString(home + "/.config/user-dirs.dirs");
        const auto writeUserDirs = [&](const char* text) {
            QDir().mkpath(QFileInfo(userDirs).path());
            QFile file(userDirs);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        // A failed check returns from the test early, and the guard removes the file even then.
        // Left behind, it would point Downloads elsewhere for the later tests that run in the same
        // home.
        const auto removeUserDirs = qScopeGuard([&] { QFile::remove(userDirs); });
        writeUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        const QTemporaryDir elsewhere;
        LaunchOptions launch = memoryStore();
        // The model gets a home that differs from the process's HOME, so the paths below show
        // which of the two the editor used.
        launch.home = elsewhere.path().toStdString();
        AppModel model(launch);
        // The folders arrive some time after construction. Without this wait the model might read
        // the file only after the rewrite below, and the test would fail for the wrong reason.
        QTRY_VERIFY(model.ownUserFolders().has_value());
        // An editor that read the file itself would now offer Elsewhere; the value expected below
        // is the earlier one.
        writeUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere\"\n");
        ActionsScreen screen(model);
        screen.show();
        WorkflowEditor* editor = openNewEditor(screen);
        QVERIFY(editor != nullptr);
        addStep(*editor, "Scan Home Folder");
        addStep(*editor, "Scan Downloads");
        QCOMPARE(editor->workflow().steps.at(0).path(), home);
        QCOMPARE(editor->workflow().steps.at(1).path(), home + "/Téléchargements");
        editor->reject();
    }

    void onlyBuiltInActionsShowAtFirst() {
        AppModel model(memoryStore());
        ActionsScreen screen(model);
        screen.resize(1000, 800);
        screen.show();
        QCOMPARE(cardIds(screen).size(), qsizetype(4));
        for (const Workflow& workflow : Workflow::builtIns()) {
            QVERIFY(screen.findChild<QAbstractButton*>(QString::fromStdString("actions.run." + workflow.id)));
            // A built-in action can be run but has no further menu, so it can be neither edited
            // nor deleted from its card.
            QVERIFY(!screen.findChild<QWidget*>(QString::fromStdString("actions.more." + workflow.id)));
        }
        QVERIFY(!screen.findChild<QWidget*>("actions.log"));
    }

    void theEditorRefusesAnInvalidActionAndSavesAValidOne() {
        AppModel model(memoryStore());
        ActionsScreen screen(model);
        screen.show();
        WorkflowEditor* editor = openNewEditor(screen);
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->windowModality(), Qt::WindowModal);
        auto* name = editor->findChild<QLineEdit*>("editor.name");
        auto* save = editor->findChild<QAbstractButton*>("editor.save");
        QCOMPARE(name->text(), QStringLiteral("My action"));

        // Saved at once: no step. Blank names disable Save; spaces around text are kept.
        save->click();
        QCOMPARE(editor->findChild<QLabel*>("editor.errorText")->text(),
                 QStringLiteral("The action has no step."));
        QVERIFY(editor->isVisible());
        // Blank means nothing but white space, tabs included. The check only looks at the trimmed
        // text, since the name saved further down still has its spaces.
        name->setText(QStringLiteral(" \t "));
        QVERIFY(!save->isEnabled());
        name->setText(QStringLiteral("  Tidy  "));
        QVERIFY(save->isEnabled());

        // The wrong order on purpose: the search comes before the scan, so Save has to refuse it.
        addStep(*editor, "Find duplicates (1 MB+)");
        addStep(*editor, "Scan Home Folder");
        save->click();
        QCOMPARE(editor->findChild<QLabel*>("editor.errorText")->text(),
                 QStringLiteral("“Find duplicates” needs a scan step before it."));
        // Removing a step: the first row goes, the rest move up.
        editor->findChildren<QAbstractButton*>("editor.removeStep").front()->click();
        // The row may go in a later turn of the event loop, so the size is polled. What remains
        // must be the scan, which proves that the first step was removed and not the last.
        QTRY_COMPARE(editor->workflow().steps.size(), size_t(1));
        QCOMPARE(editor->workflow().steps.front().kind(), WorkflowStep::Kind::scanFolder);
        addStep(*editor, "Review and confirm");
        addStep(*editor, "Move to Trash");
        QSignalSpy saved(&model, &AppModel::workflowsChanged);
        // Return pressed on the editor itself must act as Save, and exactly once: a second signal
        // would mean the action was saved twice.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(saved.size(), 1);
        // The closed editor is destroyed later, and from here on the editor pointer must not be
        // used.
        QTRY_VERIFY(!screen.window()->findChild<WorkflowEditor*>("editor"));
        // Four built-in actions plus the new one, which is placed last.
        QCOMPARE(model.workflows().size(), size_t(5));
        const Workflow made = model.workflows().back();
        QCOMPARE(made.name, std::string("  Tidy  "));
        QCOMPARE(made.steps.size(), size_t(3));
        QVERIFY(!made.builtIn);
        QTRY_VERIFY(cardIds(screen).contains(QString::fromStdString(made.id)));
    }

    void cancelAndEscapeLeaveTheListUnchanged() {
        AppModel model(memoryStore());
        ActionsScreen screen(model);
        screen.show();
        QSignalSpy changed(&model, &AppModel::workflowsChanged);
        WorkflowEditor* editor = openNewEditor(screen);
        addStep(*editor, "Create report");
        editor->findChild<QAbstractButton*>("editor.cancel")->click();
        // The first editor must be gone before the next one opens, or the lookup by name could
        // return the old one.
        QTRY_VERIFY(!screen.window()->findChild<WorkflowEditor*>("editor"));
        editor = openNewEditor(screen);
        addStep(*editor, "Create report");
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!screen.window()->findChild<WorkflowEditor*>("editor"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(model.workflows().size(), size_t(4));
    }

    void editingReplacesInPlaceAndDeletingAsksNothing() {
        AppModel model(memoryStore());
        // Fixed ids make the object names of cards and menus predictable. Both actions are saved
        // before the screen exists, so it shows them from the start.
        const Workflow first{"A-FIRST", "First", {WorkflowStep::report()}, false};
        const Workflow second{"B-SECOND", "Second", {WorkflowStep::report()}, false};
        model.save(first);
        model.save(second);
        ActionsScreen screen(model);
        screen.show();
        QCOMPARE(cardIds(screen).mid(4), (QStringList{"A-FIRST", "B-SECOND"}));

        auto* menu = screen.findChild<QMenu*>("actions.menu.A-FIRST");
        // Menu items are taken by position, 0 for Edit and 1 for Delete, so a new entry above them
        // would shift both.
        menu->actions().at(0)->trigger(); // Edit…
        QTRY_VERIFY(screen.window()->findChild<WorkflowEditor*>("editor"));
        WorkflowEditor* editor = screen.window()->findChild<WorkflowEditor*>("editor");
        QCOMPARE(editor->workflow(), first);
        editor->findChild<QLineEdit*>("editor.name")->setText(QStringLiteral("First, renamed"));
        editor->findChild<QAbstractButton*>("editor.save")->click();
        // Still 4 + 2 = 6, and the renamed action keeps index 4: saving under an existing id
        // replaces the entry instead of adding one at the end.
        QTRY_COMPARE(model.workflows().size(), size_t(6));
        QCOMPARE(model.workflows()[4].name, std::string("First, renamed"));
        QTRY_COMPARE(cardIds(screen).mid(4), (QStringList{"A-FIRST", "B-SECOND"}));

        // The menu is looked up again because the save may have rebuilt the cards, which would
        // leave the earlier pointer dangling.
        screen.findChild<QMenu*>("actions.menu.A-FIRST")->actions().at(1)->trigger(); // Delete
        QTRY_COMPARE(cardIds(screen).mid(4), QStringList{"B-SECOND"});
        // Only B-SECOND is left in the store. The built-in actions are not among its documents, or
        // the count would be 5.
        QCOMPARE(model.store()->documents<Workflow>(Workflow::documentKind).size(), size_t(1));
    }

    void aNewActionRunsWithItsReviewConfirmedAndItsRunShowsInTheHistory() {
        // Two identical files of 2 MB in the sandbox's Downloads: the action's duplicate search
        // finds one redundant copy, the review waits in the model, and the confirmed run moves it.
        const QString downloads = qEnvironmentVariable("HOME") + "/Downloads";
        QDir().mkpath(downloads);
        // 2,000,000 bytes is above 1 MB whether that is counted as 1,000,000 or 1,048,576. Each
        // stream below is a temporary that closes at the end of its statement, so both files are
        // complete before the scan starts.
        const std::string content(2'000'000, 'd');
        for (const char* name : {"a.bin", "b.bin"})
            std::ofstream((downloads + "/" + name).toStdString()) << content;

        AppModel model(memoryStore());
        ActionsScreen screen(model);
        screen.show();
        WorkflowEditor* editor = openNewEditor(screen);
        editor->findChild<QLineEdit*>("editor.name")->setText(QStringLiteral("Duplicate downloads"));
        for (const char* title :
             {"Scan Downloads", "Find duplicates (1 MB+)", "Review and confirm", "Move to Trash"})
            addStep(*editor, title);
        editor->findChild<QAbstractButton*>("editor.save")->click();
        QCOMPARE(model.workflows().size(), size_t(5));
        const Workflow made = model.workflows().back();

        QTRY_VERIFY(screen.findChild<QAbstractButton*>(QString::fromStdString("actions.run." + made.id)));
        screen.findChild<QAbstractButton*>(QString::fromStdString("actions.run." + made.id))->click();
        // The preview appears only after the scan and the duplicate search have finished in the
        // background, hence 30 seconds in place of the usual 5.
        QTRY_VERIFY_WITH_TIMEOUT(model.preview().has_value(), 30'000);
        // While it waits, every card's Run is disabled and only this card shows progress.
        for (QAbstractButton* run :
             screen.findChildren<QAbstractButton*>(QRegularExpression("^actions\\.run\\.")))
            QVERIFY(!run->isEnabled());
        QCOMPARE(screen.findChildren<QWidget*>("actions.running").size(), qsizetype(1));
        // A copy, so that the request stays valid whatever the model does with its own preview
        // once confirm() is called.
        const PreviewRequest request = *model.preview();
        // Two identical files make one item, since one copy is always kept.
        QCOMPARE(request.plan.items().size(), size_t(1));
        // Confirms the unchanged plan straight on the model, so no review window has to be
        // operated.
        model.confirm(request, request.plan, false);
        QTRY_VERIFY_WITH_TIMEOUT(!model.runningWorkflow().has_value(), 30'000);
        // The end of a run does not prove that it succeeded, so the error is checked as well, and
        // its text becomes the failure message.
        QVERIFY2(!model.errorMessage(), model.errorMessage().value_or("").c_str());

        // The log stays after the run; the run is the newest in the history.
        QTRY_VERIFY(screen.findChild<QWidget*>("actions.log"));
        QCOMPARE(model.operations().size(), size_t(1));
        // Built only after the run, on the same model, so the row must come from the recorded
        // history and not from a live update.
        HistoryScreen history(model);
        history.show();
        const auto rows = history.findChildren<QWidget*>("history.operation");
        QCOMPARE(rows.size(), qsizetype(1));
        QCOMPARE(rows.front()->findChild<QLabel*>("history.operation.summary")->text(),
                 QStringLiteral("1 moved to trash"));
        // The two bools add up to the number of files left. Exactly 1 means that one was moved and
        // one kept, without fixing which of them.
        QCOMPARE(QFile::exists(downloads + "/a.bin") + QFile::exists(downloads + "/b.bin"), 1);
    }
};

PELX_APP_TEST_MAIN(ActionsScreenTest)
#include "ActionsScreenTest.moc"
