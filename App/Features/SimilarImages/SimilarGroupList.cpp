/*
 * Shows a search result as a column of equal places and fills them with cards on demand. The
 * constructor makes the places and builds the first card to learn the common height. Scrolling,
 * resizing and showing the list then lead to a pass that builds the missing cards near the
 * viewport. Three vectors for groups, places and cards share one index, and a null card marks a
 * place still to be filled. Once built, a card stays.
 */
#include "Features/SimilarImages/SimilarGroupList.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "DesignSystem/Components/InfoBanner.h"
#include "Features/SimilarImages/SimilarGroupCard.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

SimilarGroupList::SimilarGroupList(const ScreenContext& context, const SimilarResult& result, QWidget* parent)
    : QScrollArea(parent), context_(context) {
    setObjectName("similar.list");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);
    stack->addWidget(
        new InfoBanner("info.circle",
                       qt(L("These images look alike to a local model. That is not proof they are the "
                            "same picture: compare them before removing any. Nothing is selected for "
                            "you.")),
                       std::nullopt, {}, column));
    fallback_ = new InfoBanner(
        "info.circle", qt(L("More than 3,000 images: the fast method was used instead of the thorough one.")),
        std::nullopt, {}, column);
    fallback_->setObjectName("similar.fallback");
    fallback_->hide();
    stack->addWidget(fallback_);

    // A result with 250 groups gets 200 places; one with 12 gets 12.
    const size_t shown = std::min(result.groups.size(), size_t(shownGroups));
    for (size_t i = 0; i < shown; ++i) {
        // Each group is copied into a shared object of its own, so cards built later do not depend
        // on `result` still existing.
        groups_.push_back(std::make_shared<const SimilarGroup>(result.groups[i]));
        auto* place = new QWidget(column);
        auto* holder = new QVBoxLayout(place);
        holder->setContentsMargins(0, 0, 0, 0);
        places_.push_back(place);
        stack->addWidget(place);
    }
    // Sized before the first build(), which writes its card by index.
    cards_.assign(shown, nullptr);
    stack->addStretch(1);
    setWidget(column);
    // Every card has one height: the first, built now, gives it to the places of the others.
    if (shown > 0) {
        build(0);
        const int height = cards_[0]->sizeHint().height();
        for (QWidget* place : places_) place->setFixedHeight(height);
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SimilarGroupList::buildVisible);
}

void SimilarGroupList::setFallbackShown(bool shown) { fallback_->setVisible(shown); }

// Asks isHidden() and not isVisible(), which would also be false while the list itself is off
// screen.
bool SimilarGroupList::fallbackShown() const { return !fallback_->isHidden(); }

// Places without a card can be skipped: a tile reads the selection from the model when it is
// constructed.
void SimilarGroupList::refreshSelection() {
    for (SimilarGroupCard* card : cards_)
        if (card != nullptr) card->refreshSelection();
}

int SimilarGroupList::builtCount() const {
    return int(std::count_if(cards_.begin(), cards_.end(),
                             [](const SimilarGroupCard* card) { return card != nullptr; }));
}

// The index must be in range and its card still null; a second call would put another card into
// the same place.
void SimilarGroupList::build(size_t index) {
    cards_[index] = new SimilarGroupCard(context_, groups_[index], places_[index]);
    places_[index]->layout()->addWidget(cards_[index]);
}

void SimilarGroupList::buildVisible() {
    // What is in view, and one more screen below it, is built; the rest waits. The places
    // are laid out first: before its first layout a widget still has its default geometry.
    widget()->layout()->activate();
    // The scroll value and the places' geometry are both in the column's coordinates, so they
    // compare directly. Scrolled to 1000 with a viewport 600 high, the range is 1000 to 2200: a
    // place starting at 2150 is built, one starting at 2250 waits.
    const int top = verticalScrollBar()->value();
    const int bottom = top + 2 * viewport()->height();
    bool built = false;
    for (size_t i = 0; i < places_.size(); ++i) {
        const QRect place = places_[i]->geometry();
        if (cards_[i] != nullptr || place.isEmpty() || place.bottom() < top || place.top() > bottom) continue;
        build(i);
        built = true;
    }
    // One signal covers the whole pass, however many cards it built.
    if (built) emit cardsBuilt();
}

// A taller viewport can uncover places without moving the scroll bar, so its signal alone would
// not be enough.
void SimilarGroupList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void SimilarGroupList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The places have their geometry once the layout has run.
    QTimer::singleShot(0, this, &SimilarGroupList::buildVisible);
}

} // namespace pelx
