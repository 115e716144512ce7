#include "Features/History/HistoryResultsSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Platform/WindowCommands.h"
#include "ScreenParts/Cleanup/CleanupResultsSheet.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

HistoryResultsSheet::HistoryResultsSheet(AppModel& model, std::string reportID, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("history.results"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window's application-wide commands (Quit) would be blocked with the window.
    WindowCommands::shareWith(*this, parent);
    setMinimumSize(780, 520);
    resize(860, 600);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 12, 0);
    top->addStretch(1);
    auto* close = new QPushButton(QString::fromStdString(L("Close")));
    close->setObjectName(QStringLiteral("history.closeResults"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(close);
    stack->addLayout(top);
    auto* results = new CleanupResultsSheet(std::move(reportID), model);
    // "Done" only clears the model's results flag, which belongs to the main window's sheet; this
    // sheet would stay open, so here "Done" closes it too.
    connect(results->doneButton(), &QPushButton::clicked, this, &QDialog::accept);
    stack->addWidget(results, 1);
}

} // namespace pelx
