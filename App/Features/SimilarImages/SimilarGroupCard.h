#pragma once

#include <memory>

#include "DesignSystem/Components/Card.h"
#include "ImageSimilarity/SimilarGroup.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx {

/// The card of one similar group: "%d similar images", the confidence capsule, "Compare in
/// Quick Look" (the group's images in order), and a horizontally scrolling row of image tiles.
/// Every card has the same height, so the list can stand in for cards not built yet. Main
/// thread.
class SimilarGroupCard : public Card {
    Q_OBJECT
public:
    SimilarGroupCard(const ScreenContext& context, std::shared_ptr<const SimilarGroup> group,
                     QWidget* parent = nullptr);

    /// The capsule's text: the confidence times 100, truncated ("confidence 87%" for 0.876).
    [[nodiscard]] static QString confidenceText(double confidence);
    /// Shows the selection as the model holds it now.
    void refreshSelection();
};

} // namespace pelx
