#include "Features/History/HistoryScreen.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/Card.h"
#include "Features/History/HistoryOperationsCard.h"
#include "Features/History/HistoryResultsSheet.h"
#include "Features/History/HistoryVolumeCard.h"
#include "Features/History/HistoryWatchedCard.h"
#include "Model/AppModel.h"

namespace pelx {

HistoryScreen::HistoryScreen(AppModel& model, QWidget* parent) : ScreenColumn(parent), model_(model) {
    column()->addWidget(new Card(new HistoryVolumeCard(model_), 16));
    column()->addWidget(new Card(new HistoryWatchedCard(model_), 16));
    column()->addWidget(new Card(
        new HistoryOperationsCard(model_, [this](const DeletionReport& report) { openReport(report); }), 16));
    column()->addStretch(1);
}

void HistoryScreen::showEvent(QShowEvent* event) {
    ScreenColumn::showEvent(event);
    model_.refreshEnvironmentInBackground();
}

void HistoryScreen::openReport(const DeletionReport& report) {
    (new HistoryResultsSheet(model_, report.id, window()))->open();
}

} // namespace pelx
