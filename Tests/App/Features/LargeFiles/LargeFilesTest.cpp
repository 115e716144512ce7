// The large-files screen against a real model that scanned a generated home: the filters, the
// folders mode, ticking a file into the cleanup selection, showing it in the map, the
// last-opened dates of the desktop's recently-used list, and rows leaving after a cleanup.
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "AppTestMain.h"
#include "Features/LargeFiles/LargeFileDelegate.h"
#include "Features/LargeFiles/LargeFilesQuery.h"
#include "Features/LargeFiles/LargeFilesScreen.h"
#include "Features/LargeFiles/LastOpenedDates.h"
#include "ScannedHome.h"
#include "ScreenParts/Rows/NodeListModel.h"
#include "StorageAccounting/ByteFormat.h"

using namespace pelx;
using pelx::test::ScannedHome;

namespace {

// Drives the large-files screen over a home folder generated for each test and scanned before the
// screen is built. The fixture owns the scanned model and the screen, and opens the size filter
// fully so that small test files are listed. Tests then work the filter widgets, click rows or
// change the model, and read the result from the list's row model, the cleanup basket or the map
// state. Files that a test adds to the home must be written before the fixture is built, since the
// list comes from the scan. The threshold and content size rules are checked without a screen.
struct LargeFilesFixture {
    explicit LargeFilesFixture(const ScannedHome& home) : LargeFilesFixture(home.scannedModel()) {}
    // For tests that scan with launch options of their own. The model is declared before the
    // screen, so it exists when the screen takes a reference to it and is destroyed after it.
    explicit LargeFilesFixture(std::unique_ptr<AppModel> scanned)
        : model(std::move(scanned)), screen({*model, {}}) {
        screen.resize(1200, 700);
        screen.show();
        // Waits until the window is on screen, because later tests click at row positions, which
        // need a laid-out list.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Every file passes the size test at the slider's left end.
        slider().setValue(0);
    }
    QSlider& slider() { return *screen.findChild<QSlider*>(); }
    // The combo boxes are told apart only by their order in the widget tree, age first and type
    // second. Another combo box placed before them would shift both.
    QComboBox& age() { return *screen.findChildren<QComboBox*>().at(0); }
    QComboBox& type() { return *screen.findChildren<QComboBox*>().at(1); }
    QLineEdit& name() { return *screen.findChild<QLineEdit*>(); }
    QListView& list() { return *screen.findChild<QListView*>("large.list"); }
    NodeListModel& rows() { return *qobject_cast<NodeListModel*>(list().model()); }
    // The shown texts from top to bottom, read from the row model, so rows scrolled out of view
    // are included.
    QStringList listed() {
        QStringList names;
        for (int row = 0; row < rows().rowCount(); ++row) names << rows().index(row).data().toString();
        return names;
    }
    bool listShown() { return list().isVisible(); }
    // Only finds the button; the caller clicks it. The pointer stays as passed in when no text
    // matches, and the last match wins when several do.
    void choose(QToolButton*& found, const QString& text) {
        for (QToolButton* button : screen.findChildren<QToolButton*>())
            if (button->text() == text) found = button;
    }

    std::unique_ptr<AppModel> model;
    LargeFilesScreen screen;
};

} // namespace

// Tests that need files declare the ScannedHome first, so the home outlives the model and the
// screen that work on it.
class LargeFilesTest : public QObject {
    Q_OBJECT

private slots:
    void theThresholdFollowsTheSlider_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("left end") << 0.0 << qint64{0};
        // The values follow 10 to the power of 6 + position, cut to whole bytes: 10^6.01 is
        // 1,023,292.99, which gives 1,023,292. Position 0 is the exception, giving 0 instead of
        // 1,000,000, so that no file is held back.
        QTest::newRow("first step") << 0.01 << qint64{1'023'292};
        QTest::newRow("initial") << 1.0 << qint64{10'000'000};
        QTest::newRow("right end") << 3.0 << qint64{1'000'000'000};
    }
    void theThresholdFollowsTheSlider() {
        QFETCH(double, position);
        QFETCH(qint64, bytes);
        QCOMPARE(LargeFilesQuery::minimumBytes(position), bytes);
    }

    void theContentSizeShowsWhenItDiffersMarkedly_data() {
        QTest::addColumn<qint64>("allocated");
        QTest::addColumn<qint64>("logical");
        QTest::addColumn<bool>("shows");
        QTest::newRow("small, 1.5 MB apart") << qint64{5'000'000} << qint64{6'500'000} << true;
        // A tenth of 5 MB is only 0.5 MB, yet a difference of 1 MB does not show. Small files
        // therefore need a fixed minimum as well as the share.
        QTest::newRow("small, 1 MB apart") << qint64{5'000'000} << qint64{6'000'000} << false;
        QTest::newRow("large, a tenth apart") << qint64{100'000'000} << qint64{90'000'000} << false;
        // The difference is 10,000,001 bytes, one more than a tenth of 100 MB; exactly a tenth, in
        // the row above, is not enough. Here the content is smaller than the space on disk, in the
        // first rows larger: both directions count.
        QTest::newRow("large, more than a tenth") << qint64{100'000'000} << qint64{89'999'999} << true;
    }
    void theContentSizeShowsWhenItDiffersMarkedly() {
        QFETCH(qint64, allocated);
        QFETCH(qint64, logical);
        QFETCH(bool, shows);
        QCOMPARE(LargeFilesQuery::showsContentSize(allocated, logical), shows);
    }

    void beforeAScanTheEmptyStateIsShown() {
        const ScannedHome home;
        // Built from the launch options alone, without a scan. The list widget already exists but
        // is hidden.
        AppModel model(home.launchOptions());
        LargeFilesScreen screen({model, {}});
        screen.show();
        QVERIFY(!screen.findChild<QListView*>("large.list")->isVisible());
    }

    void theFiltersNarrowTheList() {
        const ScannedHome home;
        LargeFilesFixture files(home);
        QCOMPARE(files.listed().mid(0, 3), (QStringList{"holiday.mp4", "installer.deb", "trailer.mov"}));
        // The expected total is summed over the nodes of the listed rows, so the header must
        // describe the filtered list and not the whole scan.
        int64_t total = 0;
        for (const int32_t node : files.rows().nodes())
            total += (*files.model->scan()->tree)[node].allocatedSize;
        QCOMPARE(files.screen.findChild<QLabel*>("large.header")->text(),
                 QStringLiteral("%1 items · %2 on disk")
                     .arg(files.rows().rowCount())
                     .arg(QString::fromStdString(ByteFormat::string(total))));

        // The initial 10 MB threshold passes nothing here.
        files.slider().setValue(100);
        // The slider counts in hundredths: 100 is position 1.0, which means 10,000,000 bytes. When
        // nothing passes, the list is hidden, not shown empty.
        QVERIFY(!files.listShown());
        files.slider().setValue(0);

        files.type().setCurrentIndex(files.type().findText("Video"));
        QCOMPARE(files.listed(), (QStringList{"holiday.mp4", "trailer.mov"}));
        files.type().setCurrentIndex(0);

        // Typed in capitals on purpose: the name filter ignores case and matches part of a name.
        QTest::keyClicks(&files.name(), "SONG");
        QCOMPARE(files.listed(), QStringList{"song.mp3"});
        files.name().clear();

        auto* note = files.screen.findChild<QWidget*>("large.ageNote");
        // The sign of the data value picks the side of the age limit. With 30 only installer.deb
        // is left; with -7 it is the one missing while holiday.mp4 stays. The note goes with the
        // first choice and not with the second.
        files.age().setCurrentIndex(files.age().findData(30));
        QCOMPARE(files.listed(), QStringList{"installer.deb"});
        QVERIFY(note->isVisible());
        files.age().setCurrentIndex(files.age().findData(-7));
        QVERIFY(!files.listed().contains("installer.deb"));
        QVERIFY(files.listed().contains("holiday.mp4"));
        QVERIFY(!note->isVisible());
    }

    void foldersModeListsFoldersAndKeepsTheFileFilters() {
        const ScannedHome home;
        LargeFilesFixture files(home);
        // Both filters are set before the switch to folders, to show that they neither apply there
        // nor get lost.
        files.age().setCurrentIndex(files.age().findData(180));
        QTest::keyClicks(&files.name(), "song");
        QToolButton* folders = nullptr;
        files.choose(folders, "Folders");
        QTest::mouseClick(folders, Qt::LeftButton);
        QCOMPARE(files.screen.query().mode, LargeFilesQuery::Mode::folders);
        // Movies does not contain "song", so the name filter is not applied to folders, although
        // its text is kept in the disabled field.
        QCOMPARE(files.listed().first(), QStringLiteral("Movies"));
        QVERIFY(files.listed().contains("Archive")); // a folder inside a folder is listed too
        QVERIFY(!files.name().isEnabled());
        QVERIFY(!files.age().isEnabled());
        QCOMPARE(files.name().text(), QStringLiteral("song"));
        QVERIFY(files.screen.findChild<QWidget*>("large.ageNote")->isVisible());
    }

    // Files in the Trash are never listed; an installed application's files only with "Inside
    // packages", and its installation folders never.
    void theTrashAndApplicationInsidesAreNeverOffered() {
        const ScannedHome home;
        const std::string flatpak = ".local/share/flatpak/";
        // Written before the fixture is built, because its constructor scans the home. The sizes
        // place libxul.so right behind holiday.mp4 once package contents are listed.
        home.write(flatpak + "app/org.mozilla.firefox/x86_64/stable/active/files/lib/libxul.so", 2'500'000);
        home.write(flatpak + "runtime/org.gnome.Platform/x86_64/stable/active/files/libgtk.so", 2'000'000);
        LargeFilesFixture files(home);
        QVERIFY(files.listed().contains("holiday.mp4"));
        // The size filter is fully open here, so a missing name cannot be explained by a file
        // being too small.
        for (const char* name : {"thrown-away.iso", "old-letter.txt", "libxul.so", "libgtk.so"})
            QVERIFY2(!files.listed().contains(name), name);

        files.screen.findChild<QCheckBox*>()->click(); // "Inside packages"
        QCOMPARE(files.listed().mid(0, 2), (QStringList{"holiday.mp4", "libxul.so"}));
        QVERIFY(files.listed().contains("libgtk.so"));
        QVERIFY(!files.listed().contains("thrown-away.iso"));

        QToolButton* folders = nullptr;
        files.choose(folders, "Folders");
        QTest::mouseClick(folders, Qt::LeftButton);
        // The flatpak folder itself may be listed, but not the installation folders below it, even
        // while "Inside packages" is still ticked.
        QVERIFY(files.listed().contains("flatpak"));
        for (const char* name : {"Trash", "runtime", "org.mozilla.firefox", "org.gnome.Platform"})
            QVERIFY2(!files.listed().contains(name), name);
    }

    // The program's own history, wherever the launch options put it, is never offered: neither
    // the file in use nor the files beside it that carry its name (refused as they are by the
    // safety policy); a file whose name only starts alike is the user's.
    void theProgramsOwnHistoryIsNeverOffered_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("as written") << "Documents";
        // The tree reaches it by its real name: known by what the folder is.
        QTest::newRow("through a linked folder") << "Linked";
    }

    void theProgramsOwnHistoryIsNeverOffered() {
        QFETCH(QString, folder);
        const ScannedHome home;
        // Two names extend history.sqlite with "-" or "." and count as part of the history. The
        // third goes on with "2", which makes it a different file.
        home.write("Documents/history.sqlite-journal", 300'000);
        home.write("Documents/history.sqlite.journal-1234", 300'000);
        home.write("Documents/history.sqlite2", 300'000);
        // With "Linked" the store path runs through this link, while the scan meets the same file
        // under Documents. Comparing path texts alone would miss it.
        std::filesystem::create_directory_symlink(home.path("Documents"), home.path("Linked"));
        LaunchOptions launch = home.launchOptions();
        launch.storePath = home.path(folder.toStdString() + "/history.sqlite");
        LargeFilesFixture files(home.scannedModel(launch));
        // The user's own file is checked first: it shows that the folder was scanned, so the
        // missing names below were left out on purpose.
        QVERIFY(files.listed().contains("history.sqlite2"));
        for (const char* name : {"history.sqlite", "history.sqlite-journal", "history.sqlite.journal-1234"})
            QVERIFY2(!files.listed().contains(name), name);
    }

    void aTickedFileEntersTheCleanupSelection() {
        const ScannedHome home;
        LargeFilesFixture files(home);
        // The rectangle is in viewport coordinates, so the clicks go to the viewport. The delegate
        // gives the checkbox area itself, which keeps the test in step with its layout.
        const QRect first = files.list().visualRect(files.rows().index(0));
        QTest::mouseClick(files.list().viewport(), Qt::LeftButton, {},
                          LargeFileDelegate::checkboxRect(first).center());
        QCOMPARE(files.model->basket().size(), size_t{1});
        const CleanupItem& item = files.model->basket().begin()->second;
        QCOMPARE(item.path, home.path("Movies/holiday.mp4"));
        QCOMPARE(item.category, CleanupCategory::largeFile);
        // The size in the basket is the allocated size from the scan tree, the same number the
        // list works with.
        QCOMPARE(item.measurement.allocated,
                 (*files.model->scan()->tree)[files.rows().nodes()[0]].allocatedSize);
        // The same spot is clicked again, so ticking must not have moved the row. The second click
        // empties the basket.
        QTest::mouseClick(files.list().viewport(), Qt::LeftButton, {},
                          LargeFileDelegate::checkboxRect(first).center());
        QVERIFY(files.model->basket().empty());
    }

    void showInStorageMapFocusesTheFolderAndSelectsTheFile() {
        const ScannedHome home;
        LargeFilesFixture files(home);
        const QRect first = files.list().visualRect(files.rows().index(0));
        // Sends the signal that a right click would cause, with a position inside the first row.
        // The menu is then found as a child of the list.
        emit files.list().customContextMenuRequested(first.center());
        auto* menu = files.list().findChild<QMenu*>();
        QVERIFY(menu != nullptr);
        // "Show in Storage Map" is expected to be the last action; an entry added after it would
        // break this lookup.
        QAction* show = menu->actions().last();
        QCOMPARE(show->text(), QStringLiteral("Show in Storage Map"));
        show->trigger();
        QCOMPARE(files.model->section(), AppSection::map);
        // The focus goes to the folder that holds the file and the selection to the file itself,
        // so the map opens one level above it.
        QCOMPARE(files.model->mapFocus(), home.node(*files.model, "Movies"));
        QCOMPARE(files.model->mapSelection(), OptionalNode(home.node(*files.model, "Movies/holiday.mp4")));
    }

    void lastOpenedDatesComeFromTheRecentlyUsedList() {
        const ScannedHome home;
        // The desktop keeps its recently-used list in the user's data folder, named by
        // XDG_DATA_HOME. The file is written before LastOpenedDates is created.
        const QString list = qEnvironmentVariable("XDG_DATA_HOME") + "/recently-used.xbel";
        QFile xbel(list);
        QVERIFY(xbel.open(QIODevice::WriteOnly));
        xbel.write(("<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file://" +
                    home.path("Music/song.mp3") + "\" visited=\"2026-11-02T10:00:00Z\"/>\n</xbel>\n")
                       .c_str());
        xbel.close();
        auto model = home.scannedModel();
        LastOpenedDates dates(*model);
        QSignalSpy found(&dates, &LastOpenedDates::found);
        // The first request has no date yet and only starts the lookup. The signal names the path
        // once the date is known, and the same request then answers at once.
        QVERIFY(!dates.request(home.path("Music/song.mp3")));
        QVERIFY(found.wait(60000));
        QCOMPARE(found.first().first().value<std::string>(), home.path("Music/song.mp3"));
        const std::optional<Date> date = dates.request(home.path("Music/song.mp3"));
        QVERIFY(date.has_value());
        // The visited time ends in Z, so it is UTC and the expected seconds do not depend on the
        // machine's time zone.
        QCOMPARE(std::chrono::system_clock::to_time_t(*date), time_t{1'793'613'600});
        // The list lies outside the generated home's own files, so it is removed here to keep it
        // from affecting later tests.
        QFile::remove(list);
    }

    void removedFilesLeaveTheList() {
        const ScannedHome home;
        LargeFilesFixture files(home);
        QVERIFY(files.listed().contains("holiday.mp4"));
        // Only the folder is named as removed, but the files inside it must leave as well. The
        // wait allows the list to update later; after that installer.deb, third-party to the
        // folder, moves up to first place.
        files.model->markRemoved({home.path("Movies")});
        QTRY_VERIFY(!files.listed().contains("holiday.mp4"));
        QVERIFY(!files.listed().contains("trailer.mov"));
        QCOMPARE(files.listed().first(), QStringLiteral("installer.deb"));
    }
};

// The moc output is included after the class, because the class with Q_OBJECT is defined in this
// source file.
PELX_APP_TEST_MAIN(LargeFilesTest)
#include "LargeFilesTest.moc"
