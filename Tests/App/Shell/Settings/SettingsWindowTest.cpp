// The settings window against a real model (history in memory, sandbox home and settings):
// every choice writes its stored text, writes from elsewhere show at once, the appearance and
// palette choices reach the windows at once, and erasing the history asks first.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <vector>

#include "AppTestMain.h"
#include "DesignSystem/Appearance.h"
#include "Model/AppModel.h"
#include "Model/StoredSettings.h"
#include "Platform/DesktopSettings.h"
#include "Shell/RootWindow.h"
#include "Shell/SchemeFollower.h"
#include "Shell/Settings/SettingsWindow.h"

using namespace pelx;

namespace {

// Each test opens the settings window over its own model, works its controls by object name and
// then looks at the outcome: the settings file read through a separate QSettings, the shared
// StoredSettings and Appearance, or the model. Model and window live in one Settings object per
// test, but StoredSettings and Appearance are shared by the whole process. init() therefore
// empties the stored settings before each test, and the tests that create a SchemeFollower leave
// the scheme light when they end.
LaunchOptions memoryStore() {
    LaunchOptions launch;
    launch.storePath = "memory";
    launch.skipOnboarding = true; // the first-run sheet would take the window's keyboard
    return launch;
}

/// A desktop that answers with a fixed colour scheme, or not at all.
struct FixedDesktop final : DesktopSettings {
    // Empty means the desktop gives no answer. Assigning it announces nothing, so a test that
    // wants a live desktop switch must also emit colorSchemeChanged.
    std::optional<ColorScheme> scheme;
    std::optional<ColorScheme> colorScheme() override { return scheme; }
    std::optional<bool> animationsEnabled() override { return std::nullopt; }
};

/// Chooses the item titled `title` in a picker as a person does.
void choose(QComboBox& box, const QString& title) {
    // findText matches the whole text with its case by default and gives -1 when nothing fits.
    const int index = box.findText(title);
    // A failed check here returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY2(index >= 0, qPrintable(title));
    box.setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a person's choice, so it is
    // emitted by hand. This also covers choosing the item already shown, where the index does not
    // change and no other signal would come.
    emit box.activated(index);
}

// QSettings cannot be copied, so the object is built directly in the return statement. QSettings
// objects with the same names in one process see each other's changes at once, so a test can read
// back a value just written.
QSettings storeFile() { return QSettings(StoredSettings::organization, StoredSettings::application); }

/// Forgets every stored setting, so each test starts from a fresh user.
void forgetSettings() {
    QSettings store = storeFile();
    store.clear();
    store.sync();
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

    struct Settings {
        // Members are built in this order and destroyed in reverse, so the model and the list of
        // revealed paths both outlive the window that uses them.
        AppModel model{memoryStore()};
        std::vector<std::string> revealed;
        // The callback only notes the path, so a test can check what would be revealed without
        // opening a file manager. It holds this, so a Settings object must stay where it was
        // built.
        SettingsWindow window{model, [this](const std::string& path) { revealed.push_back(path); }};
        Settings() { window.show(); }
        // The name must belong to an existing combo box, as the result is dereferenced without a
        // check; button() has the same rule.
        QComboBox& picker(const char* name) { return *window.findChild<QComboBox*>(name); }
        QPushButton& button(const char* name) { return *window.findChild<QPushButton*>(name); }
    };

private slots:
    // Qt Test calls init before each test function and again before each data row, so no row sees
    // what the row before it stored.
    void init() { forgetSettings(); }

    void aFreshUserSeesTheDefaults() {
        Settings s;
        QCOMPARE(s.picker("settings.appearance").currentText(), QStringLiteral("Match System"));
        QCOMPARE(s.picker("settings.density").currentText(), QStringLiteral("Comfortable"));
        QCOMPARE(s.picker("settings.mapPalette").currentText(), QStringLiteral("Pelx"));
        QCOMPARE(s.picker("settings.sizeKind").currentText(),
                 QStringLiteral("Size on disk (allocated blocks)"));
        QVERIFY(!s.window.findChild<QCheckBox*>("settings.showPackageContents")->isChecked());
        // Showing the defaults stored nothing.
        QVERIFY(storeFile().allKeys().isEmpty());
    }

    // Each row gives its values in the order of the columns, and the column names must match the
    // QFETCH names in the test below. The shown text and the stored text are apart on purpose:
    // "Colour-blind friendly" is stored as "colorblind".
    void eachChoiceStoresItsText_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << "settings.appearance"
                               << "Light"
                               << "appearance"
                               << "light";
        QTest::newRow("dark") << "settings.appearance"
                              << "Dark"
                              << "appearance"
                              << "dark";
        // This is already the shown choice for a fresh user, so the row passes only if choosing
        // the current item stores its text too. The rows for Comfortable, Pelx and the allocated
        // size work the same way.
        QTest::newRow("match system") << "settings.appearance"
                                      << "Match System"
                                      << "appearance"
                                      << "system";
        QTest::newRow("compact") << "settings.density"
                                 << "Compact"
                                 << "density"
                                 << "compact";
        QTest::newRow("comfortable") << "settings.density"
                                     << "Comfortable"
                                     << "density"
                                     << "comfortable";
        QTest::newRow("colour-blind") << "settings.mapPalette"
                                      << "Colour-blind friendly"
                                      << "mapPalette"
                                      << "colorblind";
        QTest::newRow("pelx") << "settings.mapPalette"
                              << "Pelx"
                              << "mapPalette"
                              << "pelx";
        QTest::newRow("logical") << "settings.sizeKind"
                                 << "Content size (file length)"
                                 << "sizeKind"
                                 << "logical";
        QTest::newRow("allocated") << "settings.sizeKind"
                                   << "Size on disk (allocated blocks)"
                                   << "sizeKind"
                                   << "allocated";
    }
    void eachChoiceStoresItsText() {
        QFETCH(QString, picker);
        QFETCH(QString, choice);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        Settings s;
        choose(s.picker(qPrintable(picker)), choice);
        // A missing key reads as an empty string, so a choice that stored nothing fails here.
        QCOMPARE(storeFile().value(key).toString(), stored);
    }

    void thePackageToggleStoresAFlag() {
        Settings s;
        auto* toggle = s.window.findChild<QCheckBox*>("settings.showPackageContents");
        toggle->click();
        QVERIFY(StoredSettings::shared().showPackageContents());
        toggle->click();
        QVERIFY(!StoredSettings::shared().showPackageContents());
        // The flag is back at its default of false, so its value alone could not tell a stored
        // false from one never written.
        QVERIFY(StoredSettings::shared().isStored(StoredSettings::Key::showPackageContents));
    }

    void writesFromElsewhereShowAtOnce() {
        Settings s;
        // As the storage map's own size picker writes it.
        StoredSettings::shared().setSizeKind(SizeKind::logical);
        QCOMPARE(s.picker("settings.sizeKind").currentText(), QStringLiteral("Content size (file length)"));
        StoredSettings::shared().setShowPackageContents(true);
        QVERIFY(s.window.findChild<QCheckBox*>("settings.showPackageContents")->isChecked());
        // A stored text no choice stands for selects none.
        StoredSettings::shared().setAppearance("Dark");
        // The stored texts are matched with their case: "dark" is a choice and "Dark" is not, so
        // the picker goes to index -1, which is no selection.
        QCOMPARE(s.picker("settings.appearance").currentIndex(), -1);
    }

    void thePaletteChoiceReachesItsReadersAtOnce() {
        Settings s;
        // The spy records only what is emitted after it is made, so it has to exist before the
        // choice. One choice must give exactly one signal.
        QSignalSpy changed(&StoredSettings::shared(), &StoredSettings::changed);
        choose(s.picker("settings.mapPalette"), "Colour-blind friendly");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<StoredSettings::Key>(), StoredSettings::Key::mapPalette);
        QCOMPARE(StoredSettings::shared().mapPalette(), MapPalette::colorblind);
    }

    void theAppearanceChoiceRecoloursBothWindowsAtOnce() {
        // The follower is given this desktop, so the desktop is declared first and destroyed last.
        FixedDesktop desktop;
        const SchemeFollower follower(std::nullopt, desktop);
        // With no launch appearance, nothing stored and no answer from the desktop, the scheme
        // comes out light.
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
        Settings s;
        RootWindow main(s.model);
        main.show();
        auto* detail = main.findChild<QWidget*>("detail");

        choose(s.picker("settings.appearance"), "Dark");
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::dark);
        QCOMPARE(tokenColor(Token::accent), Tokens::rgb(0x2DD4BF));
        // The scheme changes at once, but the widgets' palettes may need the event loop;
        // QTRY_COMPARE keeps it running until the colour matches or the time runs out.
        QTRY_COMPARE(detail->palette().color(QPalette::Window), Tokens::rgb(0x0A0D18));
        QTRY_COMPARE(s.window.palette().color(QPalette::Window), Tokens::rgb(0x0A0D18));

        // "Match System" asks the desktop; one that gives no answer means light.
        desktop.scheme = ColorScheme::dark;
        // Going to Light first makes the next step tell something: only the desktop's answer can
        // then turn the scheme dark.
        choose(s.picker("settings.appearance"), "Light");
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
        choose(s.picker("settings.appearance"), "Match System");
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::dark);
        desktop.scheme.reset();
        // The scheme is already dark here, and an explicit Dark keeps it so. The move to light in
        // the next step can then only come from "Match System" finding no answer.
        choose(s.picker("settings.appearance"), "Dark");
        choose(s.picker("settings.appearance"), "Match System");
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
        QTRY_COMPARE(detail->palette().color(QPalette::Window), Tokens::rgb(0xF4F5FA));

        // Following the system, a desktop switch recolours the same views; an explicit choice stays.
        std::vector<QPointer<QWidget>> views;
        // A QPointer turns null when its widget is deleted, so these show later whether the views
        // were recoloured in place or built anew.
        for (QWidget* view : detail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            views.emplace_back(view);
        desktop.scheme = ColorScheme::dark;
        emit desktop.colorSchemeChanged();
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::dark);
        QTRY_COMPARE(detail->palette().color(QPalette::Window), Tokens::rgb(0x0A0D18));
        QCoreApplication::processEvents(); // a view deleted later would be gone now
        for (const QPointer<QWidget>& view : views) QVERIFY(!view.isNull());
        choose(s.picker("settings.appearance"), "Light");
        // The desktop still says dark, so a follower that obeyed this signal despite the explicit
        // choice would turn the scheme dark.
        emit desktop.colorSchemeChanged();
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
    }

    void aLaunchAppearanceWinsForTheWholeRun() {
        FixedDesktop desktop;
        desktop.scheme = ColorScheme::dark;
        StoredSettings::shared().setAppearance("dark");
        const SchemeFollower follower(std::string("Dark"),
                                      desktop); // not exactly "dark": follows the desktop
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::dark);
        // Dark is now held by neither the desktop nor, after the second choice below, the stored
        // setting. If a choice made the follower read either one again, the scheme would turn
        // light.
        desktop.scheme = ColorScheme::light;
        Settings s;
        choose(s.picker("settings.appearance"), "Dark");
        choose(s.picker("settings.appearance"), "Light");
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::dark); // the stored setting changes nothing
        // Appearance outlives this test, so the scheme is put back to light for whatever runs
        // next.
        Appearance::shared().setScheme(ColorScheme::light);
    }

    void theAccessStatusFollowsTheModelAndChecksAgain() {
        Settings s;
        auto* status = s.window.findChild<QLabel*>("settings.fullDiskAccess");
        // Access depends on the machine the test runs on, so the expected text and colour come
        // from the model instead of being fixed.
        const bool granted = s.model.fullDiskAccess();
        QCOMPARE(status->text(), granted ? QStringLiteral("Granted") : QStringLiteral("Not granted"));
        QCOMPARE(status->palette().color(QPalette::WindowText),
                 tokenColor(granted ? Token::low : Token::textSecondary));
        // "Check Again" probes once more through the environment refresh, which samples the volumes.
        const size_t before = s.model.samples().size();
        s.button("settings.checkAgain").click();
        // The refresh may leave the number of samples as it was, but it must not lose any.
        QVERIFY(s.model.samples().size() >= before);
        QCOMPARE(status->text(),
                 s.model.fullDiskAccess() ? QStringLiteral("Granted") : QStringLiteral("Not granted"));
        // "Open Settings" leads to the program's own page, which the main window opens.
        RootWindow main(s.model);
        main.show();
        s.button("settings.openSettings").click();
        QTRY_VERIFY(main.findChild<QWidget*>("readPermissions") != nullptr);
    }

    void theDatabaseRowShowsAndRevealsTheDefaultFile() {
        Settings s;
        // The label sits on the second tab and is not visible until that tab is chosen.
        s.window.findChild<QTabWidget*>("settings.tabs")->setCurrentIndex(1);
        auto* path = s.window.findChild<QLabel*>("settings.databasePath");
        QTRY_VERIFY(path->isVisible());
        QCOMPARE(path->toolTip(), QStringLiteral("~/.local/share/Pelx Clean/history.sqlite"));
        // At 60 pixels the path cannot fit, so the label must shorten it in the middle: it still
        // starts with "~" and ends with the last letter of "history.sqlite".
        path->resize(60, path->height());
        QVERIFY(path->text().contains(QStringLiteral("…")));
        QVERIFY(path->text().startsWith('~'));
        QVERIFY(path->text().endsWith('e'));
        for (QPushButton* candidate : s.window.findChildren<QPushButton*>())
            if (candidate->text() == "Reveal") candidate->click();
        // The list must hold exactly one path, so a second button titled "Reveal" that reported a
        // path would fail the test. The row names the default file even though this model keeps
        // its history in memory.
        QCOMPARE(s.revealed, std::vector<std::string>{HistoryStore::defaultPath()});
    }

    void theAboutTabShowsTheModelsVersion() {
        Settings s;
        QCOMPARE(s.window.findChild<QLabel*>("settings.version")->text(),
                 QString::fromStdString(AppModel::appVersion()));
    }

    void erasingTheHistoryAsksFirst() {
        Settings s;
        HistoryStore& store = *s.model.store();
        DeletionReport report;
        report.id = "00000000-0000-0000-0000-000000000001";
        // The store and the model are filled separately with the same report and folder samples,
        // so that erasing can be checked in both places.
        store.save(report);
        store.watch("/watched");
        Measurement measured;
        measured.allocated = 4096;
        store.record("/watched", measured, Date());
        s.model.setOperations({report});
        s.model.setFolderSamples({{"/watched", store.folderSamples("/watched")}});
        // This is a copy taken before erasing, to compare with the model's list at the end.
        const WorkflowList workflows = s.model.workflows();
        // The box is looked up afresh on each call, since each click on the erase button brings
        // one up and each answer removes it.
        const auto confirmation = [&s] {
            return s.window.findChild<QMessageBox*>("settings.eraseConfirmation");
        };

        // Return and Escape both leave the history in place; so does Cancel.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            s.button("settings.eraseHistory").click();
            QTRY_VERIFY(confirmation() != nullptr && confirmation()->isVisible());
            QTest::keyClick(confirmation(), key);
            // Null means the box is deleted and not merely hidden, so the next round cannot find
            // the old one by mistake.
            QTRY_VERIFY(confirmation() == nullptr);
            QCOMPARE(s.model.operations().size(), size_t{1});
        }
        s.button("settings.eraseHistory").click();
        QTRY_VERIFY(confirmation() != nullptr);
        for (QAbstractButton* candidate : confirmation()->buttons())
            if (candidate->text() == "Cancel") candidate->click();
        QTRY_VERIFY(confirmation() == nullptr);
        QCOMPARE(s.model.operations().size(), size_t{1});
        // The store is asked as well as the model, since a history erased on disk only would not
        // show in the model's list.
        QCOMPARE(store.operations(10).size(), size_t{1});

        s.button("settings.eraseHistory").click();
        QTRY_VERIFY(confirmation() != nullptr);
        // Sample dates may be truncated to whole seconds.
        const Date erasedAt = std::chrono::system_clock::now() - std::chrono::seconds(1);
        confirmation()->findChild<QPushButton*>("settings.erase")->click();
        // The erase runs after the history writes given before it, off the main thread.
        QTRY_VERIFY(s.model.operations().empty());
        QVERIFY(s.model.folderSamples().empty());
        QVERIFY(store.operations(10).empty());
        QVERIFY(store.folderSamples("/watched").empty());
        // The refresh that follows starts the volume history again from a fresh sample.
        for (const VolumeSample& sample : s.model.samples()) QVERIFY(sample.date >= erasedAt);
        // Watched folders and actions stay.
        QCOMPARE(store.watched(), std::vector<std::string>{"/watched"});
        QCOMPARE(s.model.workflows().size(), workflows.size());
    }
};

// The class carries Q_OBJECT inside a source file, so the generated moc code has to be included
// after it for the test to link.
PELX_APP_TEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
