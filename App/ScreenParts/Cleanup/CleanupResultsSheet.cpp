/*
 * Shows the outcome of one cleanup, found by its report id, and offers export and putting items
 * back. The constructor builds the list and footer once; rebuild then looks the report up and
 * swaps the part above them between a header, a busy bar and an empty state. It runs again
 * whenever the model announces a change in its operations or last report, and when setReportId
 * selects another report. Actions go to the model, and their effect comes back through those
 * signals instead of being written into the widgets here.
 */
#include "ScreenParts/Cleanup/CleanupResultsSheet.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/BusyBar.h"
#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/StatTile.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/Cleanup/CleanupResultsListModel.h"
#include "ScreenParts/Cleanup/CleanupResultsRowDelegate.h"
#include "ScreenParts/Cleanup/CleanupResultsRules.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int margin = 16;
constexpr int listMinimumHeight = 240;

} // namespace

// The model is kept by reference and has to outlive this widget. The signals are connected before
// the first rebuild, so an announcement caused by the read that rebuild may start is not missed.
CleanupResultsSheet::CleanupResultsSheet(std::string reportId, AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), reportId_(std::move(reportId)) {
    setObjectName("results");
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);

    // The header comes first and is rebuilt in front of the list; the list and footer stay.
    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(makeDivider());
    rows_ = new CleanupResultsListModel(this);
    list_ = new QListView;
    list_->setObjectName("results.list");
    list_->setModel(rows_);
    auto* delegate = new CleanupResultsRowDelegate(list_);
    list_->setItemDelegate(delegate);
    // Holds because the delegate's size hint is the same for each row; a height that depended on
    // the record would break it.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(listMinimumHeight);
    list_->setFrameShape(QFrame::NoFrame);
    // Queued: the model's change rebuilds the list after the view has handled the click.
    connect(delegate, &CleanupResultsRowDelegate::putBackRequested, this, &CleanupResultsSheet::putBack,
            Qt::QueuedConnection);
    body->addWidget(list_, 1);
    stack_->addWidget(body_, 1);

    stack_->addWidget(makeDivider());
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(margin, margin, margin, margin);
    export_ = new QPushButton(qt(L("Export Report")));
    export_->setObjectName("results.export");
    auto* formats = new QMenu(export_);
    for (const ReportFormat format : allReportFormats) {
        QAction* entry = formats->addAction(qt(std::string(title(format))));
        // The report is looked at when the entry is chosen, not when the menu is built, so the
        // export contains the records as they are then and carries that moment as its time.
        connect(entry, &QAction::triggered, this, [this, format] {
            if (report_)
                model_.exportReport(CleanupResultsRules::exportReport(
                                        *report_, std::chrono::system_clock::now(), AppModel::appVersion()),
                                    format);
        });
    }
    export_->setMenu(formats);
    // Return means "Done": a sheet's dialog would take its first button, this one, as default.
    export_->setAutoDefault(false);
    export_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    footer->addWidget(export_);
    footer->addStretch(1);
    done_ = new QPushButton(qt(L("Done")));
    done_->setObjectName("results.done");
    connect(done_, &QPushButton::clicked, this, [this] {
        if (model_.showResults()) model_.setShowResults(false);
    });
    footer->addWidget(done_);
    stack_->addLayout(footer);

    connect(&model_, &AppModel::operationsChanged, this, &CleanupResultsSheet::rebuild);
    connect(&model_, &AppModel::lastReportChanged, this, &CleanupResultsSheet::rebuild);
    rebuild();
}

// A new id may be asked for once again, so asked_ is cleared before rebuild. The same id returns
// early and keeps the earlier request's mark.
void CleanupResultsSheet::setReportId(std::string reportId) {
    if (reportId == reportId_) return;
    reportId_ = std::move(reportId);
    asked_ = false;
    rebuild();
}

// Copies the matching report out of the model, compares it with the one on display and replaces
// the upper part only when something differs. report_ keeps that copy for the export menu and
// putBack.
void CleanupResultsSheet::rebuild() {
    std::optional<DeletionReport> found =
        CleanupResultsRules::findReport(model_.operations(), model_.lastReport(), reportId_);
    // A run listed from its summary: its records are read now, once (a run the history no longer
    // holds is not asked for again at every change of the model).
    if (!found && !asked_) {
        // Set before the call, so that a change announced while readReport runs cannot start a
        // second read.
        asked_ = true;
        model_.readReport(reportId_);
    }
    // Asked after readReport, so a read that has just started already shows the busy bar.
    const bool reading = !found && model_.readingReport(reportId_);
    // Keeps the widgets when neither the report nor the reading state has changed. The null checks
    // let the first call through: with no report and no read in progress nothing differs from the
    // initial values, and the sheet would otherwise stay blank.
    if (found == report_ && reading == reading_ && (header_ != nullptr || empty_ != nullptr)) return;
    report_ = std::move(found);
    reading_ = reading;
    // The old widgets live on until the event loop deletes them. Clearing both pointers ensures
    // that just the one created below is set afterwards.
    if (header_ != nullptr) header_->deleteLater();
    if (empty_ != nullptr) empty_->deleteLater();
    header_ = nullptr;
    empty_ = nullptr;
    body_->setVisible(report_.has_value());
    export_->setVisible(report_.has_value());
    if (!report_) {
        // The list is hidden now, but its records are dropped too, so no rows of an earlier report
        // remain behind it.
        rows_->setRecords({});
        if (reading_) {
            empty_ = new QWidget;
            (new QVBoxLayout(empty_))
                ->addWidget(makeBusyBar(QStringLiteral("results.reading")), 0, Qt::AlignCenter);
        } else {
            empty_ = new EmptyState("doc.text", qt(L("No results to show")),
                                    qt(L("The report of this cleanup is no longer available.")));
            empty_->setObjectName("results.empty");
        }
        // Position 0 puts it in front of the hidden body, and the stretch lets it fill the room
        // the list has left.
        stack_->insertWidget(0, empty_, 1);
        return;
    }
    header_ = makeHeader(*report_);
    stack_->insertWidget(0, header_);
    rows_->setRecords(report_->records);
}

// Builds the header from the report passed in and keeps no reference to it. A changed report gets
// a new header, so nothing in here needs updating later.
QWidget* CleanupResultsSheet::makeHeader(const DeletionReport& report) {
    auto* header = new QWidget;
    header->setObjectName("results.header");
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(8);
    auto* heading = new TextLabel(qt(report.cancelled ? L("Cleanup stopped") : L("Cleanup results")),
                                  textFont(TextStyle::title2, QFont::DemiBold), std::nullopt);
    heading->setObjectName("results.title");
    stack->addWidget(heading);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    for (const CleanupResultsRules::ResultTile& shown : CleanupResultsRules::tiles(report)) {
        auto* tile = new StatTile(qt(shown.title), qt(ByteFormat::count(shown.count)),
                                  qt(ByteFormat::string(shown.allocated)));
        tile->setObjectName(QStringLiteral("results.tile.") + qt(shown.name));
        tiles->addWidget(tile, 1, Qt::AlignTop);
    }
    tiles->addStretch(1);
    stack->addLayout(tiles);

    // What was put back since is no longer in the Trash: the banner counts what still is.
    const CleanupResultsRules::ResultTile inTrash = CleanupResultsRules::stillInTrash(report);
    // A permanent deletion frees its space without the Trash being emptied, and a run whose items
    // were all put back leaves nothing there, so neither gets the banner.
    if (report.mode == DeletionMode::moveToTrash && inTrash.count > 0) {
        auto* banner =
            new InfoBanner("trash",
                           qt(L("%@ is now in the Trash and still occupies disk space. It is reclaimed when "
                                "you empty the Trash.",
                                ByteFormat::string(inTrash.allocated))),
                           qt(L("Show Trash")), [this] {
                               // The results are closed before the section changes, so the Trash
                               // is not opened behind them.
                               if (model_.showResults()) model_.setShowResults(false);
                               model_.setSection(AppSection::trash);
                           });
        banner->setObjectName("results.trashBanner");
        stack->addWidget(banner);
    }
    // A comparison needs both readings; with either one absent the line is left out.
    if (report.freeBefore && report.freeAfter) {
        auto* free = new TextLabel(
            qt(L("Free space reported by macOS: %@ before, %@ after.", ByteFormat::string(*report.freeBefore),
                 ByteFormat::string(*report.freeAfter))),
            textFont(TextStyle::caption, std::nullopt, true), Token::textSecondary);
        free->setObjectName("results.freeSpace");
        stack->addWidget(free);
    }
    return header;
}

// The row arrives through a queued connection, and the list may have been rebuilt or emptied since
// the click, so report and range are checked first. The list is not changed here: once the model
// announces the restored record, rebuild shows it.
void CleanupResultsSheet::putBack(int row) {
    if (!report_ || row < 0 || row >= rows_->rowCount()) return;
    model_.restore(rows_->record(row), *report_);
}

} // namespace pelx
