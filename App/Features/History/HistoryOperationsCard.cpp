/*
 * Lists cleanup runs as rows inside a slot under a fixed title. The constructor fills the slot
 * once and then ties rebuild to the model's two change signals. rebuild reads the model afresh and
 * replaces the slot's whole content, so no row is ever updated in place. Each row is made from a
 * run's summary alone and keeps only the run's id, which a click passes to the callback.
 */
#include "Features/History/HistoryOperationsCard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/BusyBar.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/SizeText.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/TextStyle.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "SafeDeletion/DeletionStatus.h"
#include "ScreenParts/ContentSlot.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// A count of items of one outcome: in English the count and the status title in lower case, in
/// other languages the forms the count takes.
std::string countedStatus(DeletionStatus status, int64_t count) {
    // Each outcome has a whole phrase as its key rather than a number joined to a title, so a
    // translation can change the wording with the count.
    switch (status) {
    case DeletionStatus::movedToTrash:
        return L("%d moved to trash", count);
    case DeletionStatus::permanentlyDeleted:
        return L("%d permanently deleted", count);
    case DeletionStatus::skipped:
        return L("%d skipped", count);
    case DeletionStatus::failed:
        return L("%d failed", count);
    case DeletionStatus::requiresManualAction:
        return L("%d requires manual action", count);
    }
    // Reached only for a value outside the cases above, which is then counted as failed.
    return L("%d failed", count);
}

} // namespace

std::string cleanupSummary(const ReportSummary& run) {
    std::string summary;
    for (const DeletionStatus status : allDeletionStatuses) {
        const int64_t count = run.count(status);
        // Outcomes that did not occur are left out, and the separator is added only after earlier
        // text: a run with nothing but 2 failures reads "2 failed".
        if (count <= 0) continue;
        if (!summary.empty()) summary += " · ";
        summary += countedStatus(status, count);
    }
    return summary;
}

// `openReport` must hold a callable: calling an empty std::function from the button's click would
// throw.
HistoryOperationsCard::HistoryOperationsCard(AppModel& model,
                                             std::function<void(const std::string& id)> openReport,
                                             QWidget* parent)
    : QWidget(parent), model_(model), openReport_(std::move(openReport)), rows_(new ContentSlot) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(
        new SectionTitle(qt(L("Cleanup history")),
                         qt(L("Every cleanup run from Pelx Clean on this Mac, with its per-item outcome."))));
    stack->addWidget(rows_);
    // The signals report only later changes, so the first content has to be built directly.
    rebuild();
    connect(&model_, &AppModel::runsChanged, this, &HistoryOperationsCard::rebuild);
    connect(&model_, &AppModel::readingRunsChanged, this, &HistoryOperationsCard::rebuild);
}

void HistoryOperationsCard::rebuild() {
    const RunList& runs = model_.runs();
    const bool reading = model_.readingRuns();
    // The text needs both conditions: with no runs but reading still under way, the list below
    // holds just the busy bar.
    if (runs.empty() && !reading) {
        rows_->setContent(new TextLabel(qt(L("No cleanup has been run yet.")), textFont(TextStyle::callout),
                                        Token::textSecondary));
        return;
    }
    auto* list = new QWidget;
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // Runs still being read may belong anywhere in the list: the bar stands above it.
    if (reading) stack->addWidget(makeBusyBar(QStringLiteral("history.reading")), 0, Qt::AlignCenter);
    // Takes entries from the front in the model's order, so that order decides which runs are
    // listed. With 73 runs the last 23 are left out.
    for (size_t i = 0; i < std::min(runs.size(), listedRuns); ++i) stack->addWidget(row(runs[i]));
    rows_->setContent(list);
}

QWidget* HistoryOperationsCard::row(const ReportSummary& run) const {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("history.operation"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Any mode other than permanent gets the trash symbol.
    const char* symbolName = run.mode == DeletionMode::permanent ? "xmark.bin" : "trash";
    auto* symbol = new SymbolView(symbolName, Token::textSecondary, 18);
    symbol->setObjectName(QStringLiteral("history.operation.symbol"));
    symbol->setProperty("symbol", symbolName);
    // The same width for either symbol keeps the texts of all rows aligned.
    symbol->setFixedWidth(20);
    line->addWidget(symbol);

    const std::string when = ByteFormat::dateTime(run.started);
    const std::string summary = cleanupSummary(run);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(qt(when), textFont(TextStyle::body), std::nullopt));
    auto* detail = new TextLabel(qt(summary), textFont(TextStyle::caption), Token::textSecondary);
    detail->setObjectName(QStringLiteral("history.operation.summary"));
    texts->addWidget(detail);
    line->addLayout(texts, 1);

    // Only the two outcomes that took items away count as freed. With 300 MB moved to trash, 200
    // MB deleted and 100 MB failed, the row shows 500 MB.
    const int64_t freed =
        run.allocated(DeletionStatus::movedToTrash) + run.allocated(DeletionStatus::permanentlyDeleted);
    auto* size = new SizeText(freed, QFont::Medium);
    size->setObjectName(QStringLiteral("history.operation.freed"));
    line->addWidget(size);
    auto* details = new QPushButton(qt(L("Details")));
    details->setObjectName(QStringLiteral("history.details"));
    // The id is copied into the handler because `run` is a reference that may no longer be valid
    // when the button is clicked.
    connect(details, &QPushButton::clicked, this, [this, id = run.id] { openReport_(id); });
    line->addWidget(details);
    // Joins the date, outcomes and size into one name, so assistive technology can announce the
    // row as a whole.
    row->setAccessibleName(qt(when + ", " + summary + ", " + ByteFormat::string(freed)));
    return row;
}

} // namespace pelx
