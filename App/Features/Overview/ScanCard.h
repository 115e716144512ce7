#pragma once

#include "Features/Overview/OverviewCard.h"

namespace pelx {

/// The overview's "Analyze storage" card: the buttons that scan the home, Downloads or Documents
/// folder and show the storage map (disabled while a scan runs) and "Choose…"; once a scan
/// exists, the tiles of its sizes, counts and speed and a banner when folders could not be read.
/// Rebuilt when the scan, its tree, the scan phase or the user folders change. Main thread.
class ScanCard : public OverviewCard {
    Q_OBJECT
public:
    explicit ScanCard(AppModel& model, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

} // namespace pelx
