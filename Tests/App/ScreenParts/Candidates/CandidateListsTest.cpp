// The candidate screens against a real model and catalog over a generated home: what they list
// and in which order, what their rows and header do to the cleanup selection, and their empty
// states.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <unistd.h>

#include "AppTestMain.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Caches/CachesScreen.h"
#include "Features/Developer/DeveloperScreen.h"
#include "Features/Developer/DeveloperSections.h"
#include "Features/Downloads/DownloadFilter.h"
#include "Features/Downloads/DownloadsScreen.h"
#include "ScreenFixture.h"
#include "ScreenParts/Candidates/CandidateDelegate.h"
#include "ScreenParts/Candidates/CandidateList.h"
#include "ScreenParts/Candidates/CandidateText.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

using namespace pelx;
using namespace pelx::test;

namespace {

/// The list as a reader sees it: "# header" lines and candidate titles, in order.
QStringList shownRows(const CandidateList& list) {
    // Walks the model rather than the painted view, so rows scrolled out of sight count too.
    QStringList rows;
    const CandidateListModel& model = list.rows();
    for (int i = 0; i < model.rowCount(); ++i) {
        const CandidateListModel::Row& row = model.row(i);
        switch (row.kind) {
        case CandidateListModel::Kind::header:
            // Header text has the form "title · total". Keeping the part before the first
            // separator turns "Logs · 200 kB" into "# Logs", so expectations don't depend on
            // sizes; a header with no separator comes through whole.
            rows << "# " + QString::fromStdString(row.header).section(" · ", 0, 0);
            break;
        case CandidateListModel::Kind::candidate:
            rows << QString::fromStdString(CandidateText::title(row.item));
            break;
        case CandidateListModel::Kind::hint:
            // Hints carry no cleanup item, so they are named by their owner and marked with a
            // prefix that keeps them apart from candidates.
            rows << "hint " + QString::fromStdString(row.hint.owner);
            break;
        }
    }
    return rows;
}

// The rectangle must be in viewport coordinates, because the click goes to the viewport. A failed
// QVERIFY returns from this helper only: the failure is recorded, but the calling case runs on to
// its next line.
void click(CandidateList& list, const QRect& where) {
    QVERIFY(!where.isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, where.center());
}

// Title of the first visible empty state, read from its first label. isVisible() is true only once
// the screen itself is shown, so call this after show(). With no visible empty state the result is
// a null string, which lets QTRY_COMPARE keep polling until one appears.
QString emptyTitle(const QWidget& screen) {
    for (const EmptyState* empty : screen.findChildren<EmptyState*>()) {
        if (!empty->isVisible()) continue;
        return empty->findChildren<QLabel*>().value(0)->text();
    }
    return {};
}

} // namespace

// Qt Test runs each private slot as a case, in the order declared. Cases that show a screen
// declare home, model and screen in that order, so the screen is destroyed before the model and
// the model before the home. The table cases work on hand-made values and need no home.
class CandidateListsTest : public QObject {
    Q_OBJECT

private slots:
    // Loading is asynchronous, so the case polls first for the finished phase and then for the
    // rows, and only after that reads rectangles and indexes from the list.
    void cachesListedByCategoryAndSelectedThroughTheRows() {
        GeneratedHome home;
        // The log's 200'000 bytes lie between the two caches' 400'000 and 120'000. A plain sort by
        // size would put it in the middle; the expected list keeps it under its own header.
        home.file(".cache/org.example.Big/blob", 400'000);
        home.file(".cache/org.example.Small/blob", 120'000);
        home.file(".xsession-errors", 200'000);
        home.file(".cache/org.example.Tiny/blob", 1'000); // under the catalog's minimum
        auto model = modelOf(home);
        CachesScreen screen({*model, {}});
        screen.resize(900, 640);
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("caches.list");
        QVERIFY(list != nullptr);
        // Polled as well, so a list that fills a little after the phase turned to done still
        // passes.
        QTRY_COMPARE(shownRows(*list), (QStringList{"# Application caches", "org.example.Big",
                                                    "org.example.Small", "# Logs", ".xsession-errors"}));
        // Each header sums its own rows.
        const CleanupItemList& caches = model->caches();
        // Finds the first item whose category is logs. The home holds just one, .xsession-errors,
        // so the header's sum must equal that single item's size. The row comparison above has
        // already shown that a log was found.
        const auto logs = std::ranges::find(caches, CleanupCategory::logs, &CleanupItem::category);
        // Row 3 is the "# Logs" header: 0 is the first header, 1 and 2 are the two caches. The
        // expected text is built from the measured allocation, since the space a file takes on
        // disk need not be the 200'000 bytes written.
        QCOMPARE(QString::fromStdString(list->rows().row(3).header),
                 "Logs · " + QString::fromStdString(ByteFormat::string(logs->measurement.allocated)));
        grab(screen, "caches");

        // A cache candidate is the application's folder, not the blob inside it, and the basket is
        // keyed by that full path.
        const std::string big = home.path() + "/.cache/org.example.Big";
        const std::string log = home.path() + "/.xsession-errors";
        // Each rectangle is asked for right before its click, so the second click doesn't rely on
        // the layout from before the first.
        click(*list, list->checkboxRect(big));
        click(*list, list->checkboxRect(log));
        QCOMPARE(model->basket().size(), size_t(2));
        QVERIFY(model->basket().contains(big));
        // The basket stores the whole item, not just its path, so the entry must equal what the
        // scan produced.
        QCOMPARE(model->basket().at(log), *logs);
        // The check state assistive technology reads follows the selection, and toggles it.
        const QModelIndex logRow = list->rows().indexOf(log);
        QCOMPARE(logRow.data(Qt::CheckStateRole), QVariant(Qt::Checked));
        // Unchecking through the item model must reach the shared basket and not only the view.
        // Here it takes the basket from two entries to one.
        QVERIFY(list->model()->setData(logRow, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!model->basket().contains(log));
        QCOMPARE(logRow.data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
        // A second click on the same box takes the item out again, which empties the basket.
        click(*list, list->checkboxRect(big));
        QCOMPARE(model->basket().size(), size_t(0));
    }

    // Both header actions work on the items this list shows, while the basket is shared with other
    // screens and may hold entries from them.
    void theHeaderSelectsThisListsLowRiskItemsAndClearsOnlyThem() {
        GeneratedHome home;
        home.file(".cache/org.example.One/blob", 300'000);
        home.file(".xsession-errors", 200'000);
        auto model = modelOf(home);
        // An entry the caches screen doesn't list. No file is made for it here; the case only
        // needs a path in the basket that neither action may touch.
        CleanupItem elsewhere;
        elsewhere.path = home.path() + "/Movies/film.mov";
        model->setBasket({{elsewhere.path, elsewhere}});
        CachesScreen screen({*model, {}});
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        // Waiting for the count makes sure the items have reached the header before its actions
        // are triggered.
        QTRY_COMPARE(screen.findChild<QLabel*>("candidates.count")->text(), QStringLiteral("2 items found"));

        screen.findChild<QAction*>("candidates.selectLowRisk")->trigger();
        // The entry from elsewhere plus the two found items: 1 + 2 = 3. This also requires the
        // cache and the log both to be rated low risk.
        QCOMPARE(model->basket().size(), size_t(3));
        for (const CleanupItem& item : model->caches()) QVERIFY(model->basket().contains(item.path));
        screen.findChild<QAction*>("candidates.selectNone")->trigger();
        // Clearing removes the two listed items and leaves the third: 3 - 2 = 1.
        QCOMPARE(model->basket().size(), size_t(1));
        QVERIFY(model->basket().contains(elsewhere.path));
    }

    // Nothing is put into the home, so the load succeeds with an empty result, which has to read
    // differently from a load that failed.
    void aDoneLoadWithNothingShowsTheEmptyState() {
        GeneratedHome home;
        auto model = modelOf(home);
        CachesScreen screen({*model, {}});
        screen.resize(900, 640);
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        QTRY_COMPARE(emptyTitle(screen), QStringLiteral("Nothing to clean"));
        // The total shows a formatted zero rather than staying blank.
        QCOMPARE(screen.findChild<QLabel*>("candidates.total")->text(),
                 QString::fromStdString(ByteFormat::string(0)));
        grab(screen, "caches-empty");
    }

    // Opens and closes one row through its details button, watching three things: the model's
    // expanded flag, the row's height and the labels placed in the viewport.
    void theDetailsButtonOpensTheExplanation() {
        GeneratedHome home;
        home.file(".cache/org.example.One/blob", 300'000);
        auto model = modelOf(home);
        CachesScreen screen({*model, {}});
        screen.resize(900, 640);
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("caches.list");
        const std::string one = home.path() + "/.cache/org.example.One";
        // The rectangle stays empty until the row is laid out, so this wait has to come before the
        // height is read and the button clicked.
        QTRY_VERIFY(!list->detailsRect(one).isEmpty());
        // Baseline taken before opening: the open row must be taller than this, and the closed row
        // must return to exactly this height.
        const int closedHeight = list->visualRect(list->rows().indexOf(one)).height();
        click(*list, list->detailsRect(one));
        QVERIFY(list->rows().isExpanded(one));
        // The flag is read at once but the height is polled, because the view may lay its rows out
        // again later than the click.
        QTRY_VERIFY(list->visualRect(list->rows().indexOf(one)).height() > closedHeight);
        // The explanation consists of real label widgets inside the viewport. Hidden ones are
        // filtered out, since a widget can be hidden and still be a child.
        const auto shownLabels = [list] {
            QStringList labels;
            for (const QLabel* label : list->viewport()->findChildren<QLabel*>())
                if (label->isVisible()) labels << label->text();
            return labels;
        };
        QTRY_VERIFY(shownLabels().contains("Why it is listed"));
        QVERIFY(shownLabels().contains("Estimated recoverable"));
        grab(screen, "caches-details");
        // The button's rectangle is asked for again, because opening the row changed its geometry.
        click(*list, list->detailsRect(one));
        QVERIFY(!list->rows().isExpanded(one));
        // Not polled: the labels must be gone as soon as the click returns, though the row may
        // take longer to shrink.
        QVERIFY(!shownLabels().contains("Why it is listed"));
        QTRY_COMPARE(list->visualRect(list->rows().indexOf(one)).height(), closedHeight);
        QCOMPARE(model->basket().size(), size_t(0)); // the button never selects
    }

    // Groups are ordered by their owner's total, candidates inside a group by their own size, and
    // locations that are only reported come after all of them.
    void developerDataByOwnerLargestGroupFirstThenTheReportedOnes() {
        GeneratedHome home;
        // The sizes fix the order: Go has 400'000 + 200'000 = 600'000, ahead of Gradle's 500'000,
        // npm's 300'000 and Cargo's 100'000. Neither Go folder alone would beat Gradle, so only
        // the group's sum puts Go first.
        home.file(".npm/_cacache/index", 300'000);
        home.file(".gradle/caches/jars", 500'000);
        home.file(".cargo/registry/crates", 100'000);
        home.file("go/pkg/mod/module", 200'000);
        home.file(".cache/go-build/objects", 400'000);
        // This file leads to a hint under the reported-only header, not to a candidate.
        home.file(".docker/desktop/vms/0/data/Docker.raw", 50'000);
        auto model = modelOf(home);
        DeveloperScreen screen({*model, {}});
        screen.resize(900, 700);
        screen.show();
        QTRY_COMPARE(model->developerPhase(), TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("developer.list");
        QVERIFY(list != nullptr);
        QTRY_COMPARE(shownRows(*list),
                     (QStringList{"# Go", "Go — go-build", "Go — mod", "# Gradle", "Gradle — caches", "# npm",
                                  "npm — _cacache", "# Cargo", "Cargo — registry",
                                  "# Reported only — clean with the tool that owns it", "hint Docker"}));
        // Two Go folders plus one each for Gradle, npm and Cargo make five; the Docker hint isn't
        // counted.
        QCOMPARE(screen.findChild<QLabel*>("candidates.count")->text(), QStringLiteral("5 items found"));
        grab(screen, "developer");

        // Only the low-risk candidates; the module cache asks for review and the reported
        // location can never be selected.
        screen.findChild<QAction*>("candidates.selectLowRisk")->trigger();
        QStringList selected;
        // The home's path is cut off because it isn't known in advance. The comparison relies on
        // the basket yielding its entries in path order, which makes the expected list
        // alphabetical.
        for (const auto& [path, item] : model->basket())
            selected << QString::fromStdString(path.substr(home.path().size()));
        QCOMPARE(selected,
                 (QStringList{"/.cache/go-build", "/.cargo/registry", "/.gradle/caches", "/.npm/_cacache"}));
    }

    // Calls the grouping function directly with made-up items, which allows gigabyte sizes that no
    // test home could hold.
    void developerSectionsTable() {
        // Sets only the three fields this table varies; the rest of the item keeps its defaults.
        const auto item = [](const char* path, std::optional<std::string> owner, int64_t allocated) {
            CleanupItem made;
            made.path = path;
            made.owner = std::move(owner);
            made.measurement.allocated = allocated;
            return made;
        };
        // Groups by total, largest first, whatever the order of their items.
        const std::vector<CleanupItem> developer{
            item("/h/a", "Small", 2'000'000'000), item("/h/b", "Large", 2'500'000'000),
            item("/h/c", "Small", 1'000'000'000), item("/h/d", "Large", 2'500'000'000), item("/h/e", {}, 10)};
        // Build folders have no owner here and are passed separately, so they get a section of
        // their own rather than joining the ownerless group.
        const std::vector<CleanupItem> builds{item("/p/node_modules", {}, 30'000'000)};
        CleanupCatalog::ManualHint hint;
        hint.owner = "Docker";
        hint.path = "/h/vms";
        const std::vector<CandidateSection> sections = developerSections(developer, builds, {hint});
        QStringList headers;
        for (const CandidateSection& section : sections) headers << QString::fromStdString(section.header);
        // Large sums to 2.5 + 2.5 = 5 GB and Small to 2 + 1 = 3 GB, in decimal units, though Small
        // comes first in the input. An item without an owner falls into a group with an empty
        // name, hence the header that starts with the separator. The hints' header carries no
        // total.
        QCOMPARE(headers, (QStringList{"Large · 5 GB", "Small · 3 GB", " · 10 bytes",
                                       "Build folders in the scanned location · 30 MB",
                                       "Reported only — clean with the tool that owns it"}));
        // Both Small items land in one section although a Large item stands between them in the
        // input, with the 2 GB one ahead of the 1 GB one.
        QCOMPARE(sections[1].items[0].path, std::string("/h/a"));
        QCOMPARE(sections[1].items[1].path, std::string("/h/c"));
        // Index 4 is the last section: three owner groups, then the build folders, then the hints.
        QCOMPARE(sections[4].hints.size(), size_t(1));
        // Without build folders and hints their sections are absent.
        QCOMPARE(developerSections(developer, {}, {}).size(), size_t(3));
        // A single hint is enough for a list.
        QCOMPARE(developerSections({}, {}, {hint}).size(), size_t(1));
    }

    // Shows the screen with one file of each kind, then moves the age filter forth and back.
    void downloadsByKindAndTheAgeFilterHidesWhatIsNew() {
        GeneratedHome home;
        // The largest file belongs to "Other" and the smallest is the disk image, so an order by
        // size would differ clearly from the expected order by kind.
        home.file("Downloads/notes.txt", 900'000);
        home.file("Downloads/tool.deb", 100'000);
        home.file("Downloads/photos.zip", 300'000);
        home.file("Downloads/movie.mkv.part", 200'000);
        home.file("Downloads/system.iso", 50'000);
        auto model = modelOf(home);
        DownloadsScreen screen({*model, {}});
        screen.resize(900, 700);
        screen.show();
        QTRY_COMPARE(model->downloadsPhase(), TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("downloads.list");
        QVERIFY(list != nullptr);
        // Kinds in their fixed order, whatever the sizes.
        QTRY_COMPARE(shownRows(*list), (QStringList{"# Installers", "tool.deb", "# Disk images", "system.iso",
                                                    "# Archives", "photos.zip", "# Incomplete downloads",
                                                    "movie.mkv.part", "# Other", "notes.txt"}));
        QCOMPARE(screen.findChild<QLabel*>("candidates.count")->text(), QStringLiteral("5 items found"));
        grab(screen, "downloads");

        // Everything here arrived just now: an age filter hides it all, header included.
        auto* added = screen.findChild<QComboBox*>("downloads.added");
        // Index 0 lets everything through; the steps below depend on index 1 being the 30-day
        // choice, which the text check confirms.
        QCOMPARE(added->count(), 4);
        added->setCurrentIndex(1);
        QCOMPARE(added->currentText(), QStringLiteral("More than 30 days ago"));
        QTRY_COMPARE(emptyTitle(screen), QStringLiteral("Nothing here"));
        // Count and total describe what passes the filter, not what was loaded.
        QCOMPARE(screen.findChild<QLabel*>("candidates.count")->text(), QStringLiteral("0 items found"));
        QCOMPARE(screen.findChild<QLabel*>("candidates.total")->text(),
                 QString::fromStdString(ByteFormat::string(0)));
        grab(screen, "downloads-filtered");
        added->setCurrentIndex(0);
        // Five kinds with one header and one file each make ten rows.
        QTRY_COMPARE(list->rows().rowCount(), 10);
        // The list takes its place back from the empty state.
        QVERIFY(list->isVisible());
    }

    /// The title says what happened, the model's message why, whatever the filter.
    void aDownloadsFolderThatOffersNothingSaysWhatHappened() {
        // One situation per row. Rows that leave out the last member get an empty message, which
        // means "don't compare the wording".
        struct Row {
            const char* what;
            // Prepares the home before the model is built, so the load meets the situation from
            // the start.
            std::function<void(const GeneratedHome&)> make;
            QString title;
            std::string message; ///< the model's message, when the row pins it
        };
        const Row rows[] = {
            {"a file, so the folder cannot be listed",
             [](const GeneratedHome& home) { home.file("Downloads", 10); },
             QStringLiteral("Downloads is not readable")},
            {"missing", [](const GeneratedHome&) {}, QStringLiteral("Downloads is missing")},
            {"a link to the home",
             [](const GeneratedHome& home) {
                 // The first argument is the link's target, the second the link itself. A QVERIFY
                 // in here returns from the lambda only, so the case would carry on after a failed
                 // link.
                 QVERIFY(::symlink(home.path().c_str(), (home.path() + "/Downloads").c_str()) == 0);
             },
             QStringLiteral("Nothing is offered from Downloads"),
             L("Your Downloads folder (%@) is a link to your home folder (%@): nothing in it is offered as a "
               "download.",
               "~/Downloads", "~")},
        };
        // Every row gets its own home, model and screen, so nothing carries over from one
        // situation to the next.
        for (const Row& row : rows) {
            GeneratedHome home;
            row.make(home);
            auto model = modelOf(home);
            DownloadsScreen screen({*model, {}});
            screen.resize(900, 600);
            // An age filter is set before the load. The failure's title must still win over the
            // "Nothing here" that a filter shows when it hides everything.
            screen.findChild<QComboBox*>("downloads.added")->setCurrentIndex(2);
            screen.show();
            // Only the kind is compared, because a failed phase also carries a message that
            // differs between rows.
            QTRY_COMPARE(model->downloadsPhase().kind(), TaskPhase::Kind::failed);
            QTRY_COMPARE(emptyTitle(screen), row.title);
            QStringList texts;
            for (const QLabel* label : screen.findChildren<QLabel*>())
                if (label->isVisible()) texts << label->text();
            // The model's message must appear word for word in some visible label, in addition to
            // the title.
            QVERIFY2(texts.contains(QString::fromStdString(model->downloadsPhase().message())), row.what);
            if (!row.message.empty()) QCOMPARE(model->downloadsPhase().message(), row.message);
            if (row.title == QStringLiteral("Downloads is not readable")) grab(screen, "downloads-failed");
        }
    }

    // A Downloads folder that is really the Documents folder must not have those documents listed
    // as downloads.
    void aDownloadsFolderLinkedToTheDocumentsNamesBothAndOffersNothing() {
        GeneratedHome home;
        home.file("Documents/Thesis/draft.odt", 100'000);
        home.file("Documents/cv.odt", 20'000);
        // The link is created after the target's files and before the model, so the first load
        // already sees it.
        QVERIFY(::symlink((home.path() + "/Documents").c_str(), (home.path() + "/Downloads").c_str()) == 0);
        auto model = modelOf(home);
        DownloadsScreen screen({*model, {}});
        screen.resize(900, 600);
        screen.show();
        QTRY_COMPARE(model->downloadsPhase().kind(), TaskPhase::Kind::failed);
        // The refusal is more than a message: the model itself holds no entries that another part
        // of the application could pick up.
        QVERIFY(model->downloads().empty());
        QTRY_COMPARE(emptyTitle(screen), QStringLiteral("Nothing is offered from Downloads"));
        // Built with the same localizer calls the application uses. The three placeholders are
        // filled in order: the link, the target's name and the target's path, with the home
        // shortened to "~".
        const QString message =
            QString::fromStdString(L("Your Downloads folder (%@) is a link to your %@ folder (%@): nothing "
                                     "in it is offered as a download.",
                                     "~/Downloads", L("Documents"), "~/Documents"));
        QStringList texts;
        for (const QLabel* label : screen.findChildren<QLabel*>())
            if (label->isVisible()) texts << label->text();
        // On failure the output lists every visible text, joined by bars.
        QVERIFY2(texts.contains(message), qPrintable(texts.join(" | ")));
        QCOMPARE(screen.findChild<QLabel*>("candidates.count")->text(), QStringLiteral("0 items found"));
    }

    void theAgeFilterTable() {
        using namespace std::chrono;
        // Taken once and used both for building the entries and as the filter's reference time.
        // With two clock readings the entry of exactly 30 days could end up on either side of the
        // limit.
        const Date now = system_clock::now();
        const auto entry = [](const char* name, std::optional<Date> added, std::optional<Date> modified) {
            DownloadEntry made;
            made.path = std::string("/d/") + name;
            made.added = added;
            made.measurement.modified = modified;
            return made;
        };
        // A day is a fixed 24 hours here, so a change of daylight saving time doesn't move the
        // entries.
        const auto daysAgo = [&](int days) { return now - hours(24 * days); };
        const std::vector<DownloadEntry> entries{
            entry("31", daysAgo(31), std::nullopt),
            entry("29", daysAgo(29), daysAgo(400)), // the added date wins over an older change
            entry("modified-40", std::nullopt, daysAgo(40)),
            entry("undated", std::nullopt, std::nullopt),
            entry("exactly-30", now - seconds(30 * 86'400), std::nullopt),
        };
        // Runs the filter for "older than this many days" and returns the names that pass, in
        // input order.
        const auto names = [&](int olderThan) {
            QStringList shown;
            for (const DownloadEntry& kept : DownloadFilter::passing(entries, olderThan, now))
                shown << QString::fromStdString(kept.name());
            return shown;
        };
        // Zero means no age filter, so even the entry without any date passes.
        QCOMPARE(names(0), (QStringList{"31", "29", "modified-40", "undated", "exactly-30"}));
        // "31" passes by its added date and "modified-40" falls back to its modification date.
        // "29" fails although it was modified 400 days ago, "undated" has no age to judge, and
        // "exactly-30" fails because the limit itself is not older than the limit.
        QCOMPARE(names(30), (QStringList{"31", "modified-40"}));
        // The oldest age that counts is 40 days; the 400 belongs to "29", whose added date
        // decides.
        QCOMPARE(names(90), QStringList());
    }

    void theHeaderFollowsTheLoadAndMeasuresAgain() {
        GeneratedHome home;
        home.file(".cache/org.example.One/blob", 300'000);
        auto model = modelOf(home);
        // The screen has to take up the running phase when it is built, since the change to
        // running happened before it could listen.
        model->loadCaches(false); // running before the screen exists
        CachesScreen screen({*model, {}});
        auto* again = screen.findChild<QToolButton*>("candidates.measureAgain");
        auto* progress = screen.findChild<QProgressBar*>("candidates.progress");
        screen.show();
        // Read at once, without polling: the button must be disabled and the bar visible from the
        // first showing.
        QVERIFY(!again->isEnabled());
        QVERIFY(progress->isVisible());
        grab(screen, "caches-loading");
        QTRY_VERIFY(again->isEnabled());
        QVERIFY(!progress->isVisible());
        QCOMPARE(model->cachesPhase(), TaskPhase::done());
        QTest::mouseClick(again, Qt::LeftButton);
        // The click starts the new load before it returns, so the phase is already running here.
        QVERIFY(model->cachesPhase().isRunning());
        // Waits for the second load, so that it isn't still working in the home when the locals
        // are destroyed.
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
    }

    /// However narrow the list, a row's parts never overlap: the date gives way first, and the
    /// title column keeps whatever room is left.
    void rowPartsNeverOverlapAtAnyWidth() {
        // Only the geometry is computed; nothing is painted and no list is needed.
        CandidateDelegate delegate({});
        CandidateListModel::Row row;
        row.kind = CandidateListModel::Kind::candidate;
        row.item.path = "/h/.cache/tool";
        // Any set date will do. It gives the row a date to show, so an empty date column can only
        // come from lack of width.
        row.item.measurement.modified = Date{};
        struct Case {
            int width;
            bool date;
        };
        // The date is still there at 560 and gone at 480, so the changeover lies between those two
        // widths.
        for (const Case c : {Case{900, true}, Case{560, true}, Case{480, false}, Case{380, false}}) {
            const CandidateDelegate::Geometry g = delegate.geometry(QRect(0, 0, c.width, 48), row, false);
            QCOMPARE(!g.date.isEmpty(), c.date);
            // The part that follows the title: the date where it is shown, otherwise the size.
            const QRect& after = g.date.isEmpty() ? g.size : g.date;
            // QRect::right() is the last column inside the rectangle (left + width - 1), so a
            // strict comparison means that no pixel is shared.
            QVERIFY2(g.titleLine.right() < after.left(), qPrintable(QString::number(c.width)));
            QVERIFY(g.titleLine.left() > g.icon.right());
            QVERIFY(g.size.right() < g.details.left());
        }
    }

    // Checks the texts without a screen. One item is changed step by step, so each check builds on
    // the values set before it.
    void candidateTextTable() {
        CleanupItem item;
        item.path = "/h/Library/Caches/Tool";
        item.reason = "reason";
        item.consequence = "consequence";
        item.measurement.allocated = 2'000'000;
        // Titles: the name alone, the owner once when it is the name, else both.
        QCOMPARE(CandidateText::title(item), std::string("Tool"));
        item.owner = "Tool";
        QCOMPARE(CandidateText::title(item), std::string("Tool"));
        item.owner = "tool";
        // The comparison is case-sensitive: "tool" and "Tool" differ, so both are shown.
        QCOMPARE(CandidateText::title(item), std::string("tool — Tool"));
        // A sandbox's cache folder is titled by its application alone, never "… — cache".
        CleanupItem sandbox = item;
        // A copy, so the main item keeps its own path and owner for the checks further down.
        sandbox.owner = "GIMP";
        // Both endings count as a plain cache folder, "cache" and ".cache".
        for (const char* path : {"/h/.var/app/org.gimp.GIMP/cache", "/h/snap/gimp/common/.cache"}) {
            sandbox.path = path;
            QCOMPARE(CandidateText::title(sandbox), std::string("GIMP"));
        }
        // The running notice needs an application to close first that is running.
        QVERIFY(!CandidateText::showsRunning(item, {"tool"}));
        // Matching goes by the identifiers in closeFirst, not by the owner: before this line the
        // running "tool" equals the owner and still gives no notice.
        item.closeFirst = {"org.example.tool"};
        QVERIFY(!CandidateText::showsRunning(item, {"org.example.other"}));
        // One match among several running applications is enough.
        QVERIFY(CandidateText::showsRunning(item, {"org.example.other", "org.example.tool"}));
        // The files line from two files on.
        item.measurement.files = 1;
        // A single file yields an empty string, which stands for no line at all.
        QCOMPARE(CandidateText::filesLine(item.measurement), std::string());
        item.measurement.files = 2;
        QCOMPARE(CandidateText::filesLine(item.measurement), std::string("2 files"));
        item.measurement.files = 12'345;
        QCOMPARE(CandidateText::filesLine(item.measurement), std::string("12,345 files"));

        // Joins each detail line to "label: value", so that wording and order are compared
        // together.
        const auto labels = [](const CleanupItem& shown) {
            QStringList result;
            for (const CandidateText::DetailLine& line : CandidateText::details(shown))
                result << QString::fromStdString(line.label + ": " + line.value);
            return result;
        };
        // A negative private size gives no lower figure, so the estimate is the allocation alone.
        // The optional lines are absent because their fields haven't been set yet.
        item.measurement.privateSize = -1;
        QCOMPARE(labels(item), (QStringList{"Why it is listed: reason", "If you remove it: consequence",
                                            "Estimated recoverable: 2 MB"}));
        item.regeneration = "Rebuilt";
        item.confidenceNote = "Inferred";
        item.measurement.incomplete = true;
        // Below the allocation of 2'000'000, so the estimate becomes a range from 500 kB to 2 MB.
        // With the optional fields filled, their lines stand between the consequence and the
        // estimate.
        item.measurement.privateSize = 500'000;
        QCOMPARE(labels(item),
                 (QStringList{"Why it is listed: reason", "If you remove it: consequence",
                              "Getting it back: Rebuilt", "Certainty: Inferred",
                              "Measurement: Part of this item could not be read; its size is a lower bound.",
                              "Estimated recoverable: 500 kB to 2 MB"}));
        item.measurement.privateSize = 3'000'000; // above the allocation: not believed
        // The estimate is the last line. With 3'000'000 private bytes against 2'000'000 allocated
        // it falls back to the single figure.
        QCOMPARE(labels(item).last(), QStringLiteral("Estimated recoverable: 2 MB"));
    }
};

PELX_APP_TEST_MAIN(CandidateListsTest)
#include "CandidateListsTest.moc"
