#pragma once

#include "Features/Overview/OverviewCard.h"

namespace pelx {

/// The overview's "Recommendations" card: each recommendation's title, risk, evidence and
/// consequence with a button that opens the section acting on it, or a line saying nothing
/// stands out. Main thread.
class RecommendationsCard : public OverviewCard {
    Q_OBJECT
public:
    explicit RecommendationsCard(AppModel& model, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

} // namespace pelx
