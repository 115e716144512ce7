#pragma once

#include <QChartView>

#include <vector>

#include "Features/History/HistorySeries.h"

class QAreaSeries;
class QCategoryAxis;
class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;

namespace pelx {

/// The used space of a volume over time: an area under the line of the used values, points on
/// them when there are at most 60 samples, a date axis and a size axis with grid lines. The line
/// is drawn through at most four points per pixel column (first, lowest, highest, last), so a
/// year of samples draws as fast as a day's and keeps every peak and dip. Colours follow the
/// appearance. Main thread.
class HistoryChart : public QChartView {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent = nullptr);

    /// Shows `samples` (oldest first, at least two).
    void setSamples(const std::vector<VolumeSample>& samples);
    /// The points the line is drawn through at the current width.
    [[nodiscard]] const std::vector<HistorySeries::Point>& drawnPoints() const { return drawn_; }
    /// The number of samples drawn as points (none past 60 samples).
    [[nodiscard]] int markedCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void applyColors();

    std::vector<HistorySeries::Point> points_;
    std::vector<HistorySeries::Point> drawn_;
    HistorySeries::Domain domain_;
    bool marked_ = false;
    int drawnColumns_ = -1;
    QLineSeries* line_;
    QLineSeries* floor_;
    QAreaSeries* area_;
    QScatterSeries* marks_;
    QDateTimeAxis* dates_;
    QCategoryAxis* sizes_;
};

} // namespace pelx
