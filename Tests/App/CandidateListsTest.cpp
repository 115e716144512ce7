// The candidate screens against a real model and catalog over a generated home: what they list
// and in which order, what their rows and header do to the cleanup selection, and their empty
// states.
#include <QAction>
#include <QLabel>
#include <QTest>

#include "AppTestMain.h"
#include "DesignSystem/Components/EmptyState.h"
#include "Features/Caches/CachesScreen.h"
#include "Features/Candidates/CandidateList.h"
#include "Features/Candidates/CandidateText.h"
#include "ScreenFixture.h"
#include "StorageAccounting/ByteFormat.h"

using namespace pelx;
using namespace pelx::test;

namespace {

/// The list as a reader sees it: "# header" lines and candidate titles, in order.
QStringList shownRows(const CandidateList& list) {
    QStringList rows;
    const CandidateListModel& model = list.rows();
    for (int i = 0; i < model.rowCount(); ++i) {
        const CandidateListModel::Row& row = model.row(i);
        switch (row.kind) {
        case CandidateListModel::Kind::header:
            // Headers read as name, separator, size. Only the part before the first separator is
            // kept, so "Logs · 205 kB" becomes "# Logs" and the expected lists need no sizes.
            rows << "# " + QString::fromStdString(row.header).section(" · ", 0, 0);
            break;
        case CandidateListModel::Kind::candidate:
            rows << QString::fromStdString(CandidateText::title(row.item));
            break;
        case CandidateListModel::Kind::hint:
            // The lists expected in this file hold no hints, so a hint that turned up would fail
            // the comparison.
            rows << "hint " + QString::fromStdString(row.hint.owner);
            break;
        }
    }
    return rows;
}

void click(CandidateList& list, const QRect& where) {
    // On failure QVERIFY leaves only this helper: the calling test is marked as failed but carries
    // on.
    QVERIFY(!where.isEmpty());
    // The row rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, where.center());
}

// Title of the first empty state on view, or an empty string if there is none. The screen must
// have been shown, since isVisible() is false for children of a hidden window. EmptyState puts its
// title before its message, so the first label is the title.
QString emptyTitle(const QWidget& screen) {
    for (const EmptyState* empty : screen.findChildren<EmptyState*>()) {
        if (!empty->isVisible()) continue;
        return empty->findChildren<QLabel*>().value(0)->text();
    }
    return {};
}

} // namespace

// Each test builds its own home and model, then the screen that refers to the model. Locals are
// destroyed in reverse, so the screen goes first and never outlives its model.
class CandidateListsTest : public QObject {
    Q_OBJECT

private slots:
    void cachesListedByCategoryAndSelectedThroughTheRows() {
        GeneratedHome home;
        // The sizes show the grouping: Tool is larger than Small but is listed after it, because
        // rows are gathered under their category.
        home.file("Library/Caches/org.example.Big/blob", 400'000);
        home.file("Library/Caches/org.example.Small/blob", 120'000);
        home.file("Library/Logs/Tool/run.log", 200'000);
        home.file("Library/Caches/org.example.Tiny/blob", 1'000); // under the catalog's minimum
        auto model = modelOf(home);
        CachesScreen screen({*model, {}});
        screen.resize(900, 640);
        screen.show();
        // The model finishing and the list showing its rows are separate events, so each is waited
        // for.
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("caches.list");
        QVERIFY(list != nullptr);
        QTRY_COMPARE(shownRows(*list), (QStringList{"# Application caches", "org.example.Big",
                                                    "org.example.Small", "# Logs", "Tool"}));
        // Each header sums its own rows.
        const CleanupItemList& caches = model->caches();
        // Points into the model's own list, so it holds only as long as the model does not replace
        // that list.
        const auto logs = std::ranges::find(caches, CleanupCategory::logs, &CleanupItem::category);
        // Row 3 is the second header, after one header and two cache rows. Logs has a single item,
        // so the sum equals that item's allocated size, which is read from the model because it
        // need not equal the 200,000 bytes written.
        QCOMPARE(QString::fromStdString(list->rows().row(3).header),
                 "Logs · " + QString::fromStdString(ByteFormat::string(logs->measurement.allocated)));
        grab(screen, "caches");

        const std::string big = home.path() + "/Library/Caches/org.example.Big";
        const std::string log = home.path() + "/Library/Logs/Tool";
        // The basket is keyed by path. The first click on a box adds the whole item as the model
        // lists it, and a second click on the same box takes it out again.
        click(*list, list->checkboxRect(big));
        click(*list, list->checkboxRect(log));
        QCOMPARE(model->basket().size(), size_t(2));
        QVERIFY(model->basket().contains(big));
        QCOMPARE(model->basket().at(log), *logs);
        click(*list, list->checkboxRect(big));
        QCOMPARE(model->basket().size(), size_t(1));
        QVERIFY(!model->basket().contains(big));
    }

    void theHeaderSelectsThisListsLowRiskItemsAndClearsOnlyThem() {
        GeneratedHome home;
        home.file("Library/Caches/org.example.One/blob", 300'000);
        home.file("Library/Logs/Tool/run.log", 200'000);
        auto model = modelOf(home);
        CleanupItem elsewhere;
        elsewhere.path = home.path() + "/Movies/film.mov";
        // An item this screen does not list is selected beforehand. The header must leave it
        // alone: the basket goes from 1 to 3 with the two low-risk items, and back to 1 when they
        // are cleared.
        model->setBasket({{elsewhere.path, elsewhere}});
        CachesScreen screen({*model, {}});
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        // Waits until the screen itself shows both items, as its header actions are triggered
        // next.
        QTRY_COMPARE(screen.findChild<QLabel*>("candidates.count")->text(), QStringLiteral("2 items found"));

        screen.findChild<QAction*>("candidates.selectLowRisk")->trigger();
        QCOMPARE(model->basket().size(), size_t(3));
        for (const CleanupItem& item : model->caches()) QVERIFY(model->basket().contains(item.path));
        screen.findChild<QAction*>("candidates.selectNone")->trigger();
        QCOMPARE(model->basket().size(), size_t(1));
        QVERIFY(model->basket().contains(elsewhere.path));
    }

    void aDoneLoadWithNothingShowsTheEmptyState() {
        GeneratedHome home;
        auto model = modelOf(home);
        CachesScreen screen({*model, {}});
        screen.resize(900, 640);
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        QTRY_COMPARE(emptyTitle(screen), QStringLiteral("Nothing to clean"));
        QCOMPARE(screen.findChild<QLabel*>("candidates.total")->text(),
                 QString::fromStdString(ByteFormat::string(0)));
        grab(screen, "caches-empty");
    }

    void theDetailsButtonOpensTheExplanation() {
        GeneratedHome home;
        home.file("Library/Caches/org.example.One/blob", 300'000);
        auto model = modelOf(home);
        CachesScreen screen({*model, {}});
        screen.resize(900, 640);
        screen.show();
        QTRY_COMPARE(model->cachesPhase(), TaskPhase::done());
        auto* list = screen.findChild<CandidateList*>("caches.list");
        const std::string one = home.path() + "/Library/Caches/org.example.One";
        // The rectangle is empty until the row has been laid out, and both the height and the
        // click below need it.
        QTRY_VERIFY(!list->detailsRect(one).isEmpty());
        const int closedHeight = list->visualRect(list->rows().indexOf(one)).height();
        click(*list, list->detailsRect(one));
        QVERIFY(list->rows().isExpanded(one));
        // The expanded flag is set by the time the click returns, but the row's new height may
        // follow later, so only the height is waited for.
        QTRY_VERIFY(list->visualRect(list->rows().indexOf(one)).height() > closedHeight);
        QStringList labels;
        // The explanation is made of real labels inside the viewport. Hidden ones are skipped so
        // that only text on view counts.
        for (const QLabel* label : list->viewport()->findChildren<QLabel*>())
            if (label->isVisible()) labels << label->text();
        QVERIFY(labels.contains("Why it is listed"));
        QVERIFY(labels.contains("Estimated recoverable"));
        grab(screen, "caches-details");
        // The rectangle is asked for again because opening the row changed its layout.
        click(*list, list->detailsRect(one));
        QVERIFY(!list->rows().isExpanded(one));
        QCOMPARE(model->basket().size(), size_t(0)); // the button never selects
    }
};

// The .moc file included after this holds the meta-object code through which QtTest finds the
// private slots. It has to be included here because the class is defined in a source file.
PELX_APP_TEST_MAIN(CandidateListsTest)
#include "CandidateListsTest.moc"
