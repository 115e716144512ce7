#pragma once

#include "Features/Overview/OverviewCard.h"

namespace pelx {

/// The overview's "What takes the space" card, shown once the model's category totals of a scan
/// are in: the scanned space by file category, largest first, as one stacked bar and a grid of
/// cells (symbol, title, size, share) in the colours of the stored map palette. Rebuilt when
/// those totals or the palette setting change; it never sums the tree itself. Main thread.
class BreakdownCard : public OverviewCard {
    Q_OBJECT
public:
    explicit BreakdownCard(AppModel& model, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

} // namespace pelx
