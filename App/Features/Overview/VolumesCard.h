#pragma once

#include "Features/Overview/OverviewCard.h"

namespace pelx {

/// The overview's "Volumes" card: one row per mounted volume with its symbol, name, format,
/// read-only mark, free space and a "Scan" button (disabled while a scan runs; it scans the
/// volume and shows the storage map), its usage bar, and a note of the purgeable space when it
/// is large. Main thread.
class VolumesCard : public OverviewCard {
    Q_OBJECT
public:
    explicit VolumesCard(AppModel& model, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

} // namespace pelx
