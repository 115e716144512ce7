/*
 * Stacks the history cards in one column below a notice that appears only while the model gives a
 * reason for refusing history writes. The cards get the model and look after their own content;
 * the screen itself handles the notice, the refresh on showing and the opening of a run's details.
 */
#include "Features/History/HistoryScreen.h"

#include <QVBoxLayout>

#include "DesignSystem/Components/Card.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/TextStyle.h"
#include "Features/History/HistoryOperationsCard.h"
#include "Features/History/HistoryResultsSheet.h"
#include "Features/History/HistoryVolumeCard.h"
#include "Features/History/HistoryWatchedCard.h"
#include "Model/AppModel.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

std::string historyRefusalText(const std::string& reason) {
    return L("The history cannot be changed. %@ Watched folders and saved actions stay as they are, and new "
             "cleanup reports are not kept.",
             reason);
}

} // namespace

HistoryScreen::HistoryScreen(AppModel& model, QWidget* parent) : ScreenColumn(parent), model_(model) {
    refusal_ = new TextLabel(QString(), textFont(TextStyle::callout), Token::textSecondary);
    refusal_->setObjectName(QStringLiteral("history.readOnly"));
    refusal_->setWordWrap(true);
    refusalCard_ = new Card(refusal_, 16);
    column()->addWidget(refusalCard_);
    // Sets the notice's first state, since the signal connected next reports only later changes.
    showRefusal();
    connect(&model_, &AppModel::historyWriteRefusalChanged, this, &HistoryScreen::showRefusal);
    column()->addWidget(new Card(new HistoryVolumeCard(model_), 16));
    column()->addWidget(new Card(new HistoryWatchedCard(model_), 16));
    column()->addWidget(
        new Card(new HistoryOperationsCard(model_, [this](const std::string& id) { openReport(id); }), 16));
    // Takes up the spare height, so the cards stay together at the top.
    column()->addStretch(1);
}

void HistoryScreen::showRefusal() {
    const OptionalText refusal = model_.historyWriteRefusal();
    refusal_->setText(refusal ? QString::fromStdString(historyRefusalText(*refusal)) : QString());
    refusalCard_->setVisible(refusal.has_value());
}

void HistoryScreen::showEvent(QShowEvent* event) {
    ScreenColumn::showEvent(event);
    // Runs each time the screen is shown, not just the first.
    model_.refreshEnvironmentInBackground();
}

// The sheet's parent is the whole window, which it blocks while open. open() returns at once, and
// the sheet deletes itself on closing, so no pointer is kept.
void HistoryScreen::openReport(const std::string& id) {
    (new HistoryResultsSheet(model_, id, window()))->open();
}

} // namespace pelx
