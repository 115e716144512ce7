#pragma once

#include <QScrollArea>

#include <memory>
#include <vector>

#include "ImageSimilarity/SimilarResult.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx {

class SimilarGroupCard;

/// The scrolling list of a similar-image result ("similar.list"): the notice that similar is
/// not identical, the fallback notice when asked for, then one card for each of the first
/// `shownGroups` groups. A card is built only when its place scrolls into view (or one screen
/// below it); until then an empty place of the same height stands in, so the scroll range is
/// right from the start. Main thread.
class SimilarGroupList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int shownGroups = 200;

    SimilarGroupList(const ScreenContext& context, const SimilarResult& result, QWidget* parent = nullptr);

    /// Shows or hides "More than 3,000 images: the fast method was used…".
    void setFallbackShown(bool shown);
    [[nodiscard]] bool fallbackShown() const;
    /// Shows the selection as the model holds it now, on the cards built.
    void refreshSelection();

    [[nodiscard]] int cardCount() const { return int(places_.size()); }
    /// The card of group `index`, or null while it is not built.
    [[nodiscard]] SimilarGroupCard* card(int index) const { return cards_[size_t(index)]; }
    [[nodiscard]] int builtCount() const;

signals:
    /// Cards were built because they came into view.
    void cardsBuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build(size_t index);
    void buildVisible();

    ScreenContext context_;
    std::vector<std::shared_ptr<const SimilarGroup>> groups_;
    std::vector<QWidget*> places_;
    std::vector<SimilarGroupCard*> cards_;
    QWidget* fallback_;
};

} // namespace pelx
