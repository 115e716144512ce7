#include "Features/History/HistoryResultsSheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DesignSystem/Components/StatTile.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Common/ContentSlot.h"
#include "Model/AppModel.h"
#include "SafeDeletion/DeletionStatus.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

const DeletionReport* findReport(const AppModel& model, const std::string& id) {
    for (const DeletionReport& report : model.operations())
        if (report.id == id) return &report;
    return model.lastReport() ? &*model.lastReport() : nullptr;
}

QWidget* reportView(const DeletionReport& report, QDialog* sheet) {
    auto* view = new QWidget;
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    stack->addWidget(new TextLabel(q(report.cancelled ? L("Cleanup stopped") : L("Cleanup results")),
                                   textFont(TextStyle::title2, QFont::DemiBold), std::nullopt));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    for (const DeletionStatus status : allDeletionStatuses) {
        if (report.count(status) < 1) continue;
        tiles->addWidget(new StatTile(q(title(status)), q(ByteFormat::count(report.count(status))),
                                      q(ByteFormat::string(report.allocated(status)))),
                         1, Qt::AlignTop);
    }
    stack->addLayout(tiles);

    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("results.list"));
    list->setMinimumHeight(240);
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    list->setColumnCount(2);
    for (const DeletionRecord& record : report.records) {
        const std::string outcome =
            L("%@ — %@", record.restored ? L("Put back") : title(record.status), record.detail);
        auto* item =
            new QTreeWidgetItem(list, QStringList{q(abbreviatingHome(record.path)) + "\n" + q(outcome),
                                                  q(ByteFormat::string(record.allocatedSize))});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    stack->addWidget(list, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* done = new QPushButton(q(L("Done")));
    done->setObjectName(QStringLiteral("results.done"));
    done->setDefault(true);
    // Here "Done" closes this sheet itself: the run shown is not the model's results sheet, so
    // clearing the model's results flag alone would leave the sheet open.
    QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    footer->addWidget(done);
    stack->addLayout(footer);
    return view;
}

} // namespace

HistoryResultsSheet::HistoryResultsSheet(AppModel& model, std::string reportID, QWidget* parent)
    : QDialog(parent), model_(model), reportID_(std::move(reportID)), body_(new ContentSlot) {
    setObjectName(QStringLiteral("history.results"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(780, 520);
    resize(860, 560);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 12, 0);
    top->addStretch(1);
    auto* close = new QPushButton(q(L("Close")));
    close->setObjectName(QStringLiteral("history.closeResults"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(close);
    stack->addLayout(top);
    stack->addWidget(body_, 1);
    rebuild();
    connect(&model_, &AppModel::operationsChanged, this, &HistoryResultsSheet::rebuild);
    connect(&model_, &AppModel::lastReportChanged, this, &HistoryResultsSheet::rebuild);
}

void HistoryResultsSheet::rebuild() {
    const DeletionReport* report = findReport(model_, reportID_);
    body_->setContent(report ? reportView(*report, this) : new QWidget);
}

} // namespace pelx
