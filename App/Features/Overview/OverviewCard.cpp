#include "Features/Overview/OverviewCard.h"

#include <QTimer>
#include <QVBoxLayout>

#include "DesignSystem/Components/Card.h"
#include "DesignSystem/Components/SectionTitle.h"

namespace pelx {

namespace {

constexpr qreal cardPadding = 16;

} // namespace

OverviewCard::OverviewCard(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* OverviewCard::stack(const QString& title, const QString& subtitle, QVBoxLayout*& column) {
    auto* content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionTitle(title, subtitle));
    return content;
}

void OverviewCard::scheduleRebuild() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        rebuild();
    });
}

void OverviewCard::rebuild() {
    if (card_ != nullptr) {
        layout()->removeWidget(card_);
        card_->deleteLater();
        card_ = nullptr;
    }
    QWidget* content = build();
    // Shown or hidden only on a change: showing a card not yet in its column would leave it
    // hidden once the column takes it.
    const bool nothing = content == nullptr;
    if (nothing != hidden_) {
        hidden_ = nothing;
        setVisible(!nothing);
    }
    if (nothing) return;
    card_ = new Card(content, cardPadding);
    layout()->addWidget(card_);
    // On a shown card, at once rather than at the layout's next turn; a card still being built
    // shows with it, laid out once at its final width.
    if (isVisible()) card_->show();
}

} // namespace pelx
