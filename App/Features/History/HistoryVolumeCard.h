#pragma once

#include <QWidget>

#include <vector>

#include "Persistence/VolumeSample.h"

namespace pelx {

class AppModel;
class ContentSlot;
class SectionTitle;

/// The first card of the history screen: the startup volume's used space over the chosen period
/// as a chart with four figures (samples, change, trend per day, free now), or a note when the
/// period holds fewer than two samples. The period starts at "All" and lives as long as the card.
/// Redrawn when the samples, their start or the volumes change. Main thread.
class HistoryVolumeCard : public QWidget {
    Q_OBJECT
public:
    explicit HistoryVolumeCard(AppModel& model, QWidget* parent = nullptr);

private:
    void rebuildTitle();
    void rebuildBody();
    [[nodiscard]] QWidget* chartAndTiles(const std::vector<VolumeSample>& samples) const;

    AppModel& model_;
    int range_ = 0; ///< days; 0 for every sample
    ContentSlot* title_;
    ContentSlot* body_;
};

} // namespace pelx
