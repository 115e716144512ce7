#pragma once

#include "Features/Overview/OverviewCard.h"

namespace pelx {

/// The overview's "What takes the space" card, shown once a scan exists: the scanned space by
/// file category, largest first, as one stacked bar and a grid of cells (symbol, title, size,
/// share) in the colours of the stored map palette. Rebuilt when the scan, its tree or the
/// palette setting changes; the totals are computed on the main thread at each rebuild. Main
/// thread.
class BreakdownCard : public OverviewCard {
    Q_OBJECT
public:
    explicit BreakdownCard(AppModel& model, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

} // namespace pelx
