/*
 * Lists the model's recommendations as rows of text with a button that leads to the section where
 * the user can act. A change in the recommendations schedules a rebuild, and `build` then makes
 * all rows anew. The buttons only switch the model's section; nothing is carried out from this
 * card.
 */
#include "Features/Overview/RecommendationsCard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/RiskBadge.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Features/Overview/OverviewFacts.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

QWidget* recommendationRow(AppModel& model, const Recommendation& recommendation) {
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new TextLabel(qt(recommendation.title), textFont(TextStyle::headline), std::nullopt));
    heading->addWidget(new RiskBadge(recommendation.risk));
    heading->addStretch(1);
    texts->addLayout(heading);
    auto* evidence = new TextLabel(qt(recommendation.evidence), textFont(TextStyle::callout), std::nullopt);
    evidence->setWordWrap(true);
    texts->addWidget(evidence);
    auto* consequence =
        new TextLabel(qt(recommendation.consequence), textFont(TextStyle::caption), Token::textSecondary);
    consequence->setWordWrap(true);
    texts->addWidget(consequence);
    // The stretch gives the texts all spare width, so they wrap as late as possible while the
    // button keeps its own size.
    row->addLayout(texts, 1);
    auto* act = new QPushButton(qt(recommendation.suggestedAction));
    act->setAutoDefault(false);
    const AppSection destination = OverviewFacts::destinationSection(recommendation.destination);
    // `destination` is captured by value, since the recommendation may be replaced while the
    // button still exists. The button is the sender, so the connection ends when a rebuild deletes
    // the row.
    QObject::connect(act, &QPushButton::clicked, &model, [&model, destination] {
        // A click for the section already on show does nothing.
        if (model.section() != destination) model.setSection(destination);
    });
    row->addWidget(act, 0, Qt::AlignTop);
    return widget;
}

} // namespace

RecommendationsCard::RecommendationsCard(AppModel& model, QWidget* parent) : OverviewCard(model, parent) {
    connect(&model_, &AppModel::recommendationsChanged, this, &RecommendationsCard::scheduleRebuild);
    // Fills the card at once; the signal above reports only later changes.
    rebuild();
}

QWidget* RecommendationsCard::build() {
    QVBoxLayout* column = nullptr;
    QWidget* content =
        stack(qt(L("Recommendations")),
              qt(L("Each one states what was measured. None is produced without data.")), column);
    const RecommendationList& recommendations = model_.recommendations();
    // An empty list still returns content and not null, so the card stays visible with a message
    // instead of being hidden.
    if (recommendations.empty()) {
        column->addWidget(new TextLabel(qt(L("Nothing stands out in what has been analyzed so far.")),
                                        textFont(TextStyle::callout), Token::textSecondary));
        return content;
    }
    for (const Recommendation& recommendation : recommendations) {
        column->addWidget(recommendationRow(model_, recommendation));
        // Puts dividers between rows but not after the last: three recommendations get two. This
        // relies on ids being unique, as an earlier row sharing the last one's id would lose its
        // divider.
        if (recommendation.id != recommendations.back().id) {
            column->addWidget(makeDivider());
        }
    }
    return content;
}

} // namespace pelx
