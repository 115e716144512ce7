#pragma once

#include <QWidget>

#include <vector>

#include "Persistence/FolderSample.h"

namespace pelx {

/// A watched folder's sizes over time as one line in `accent`, 120 × 26 points, without axes.
/// Decorative: the row beside it says the numbers. Main thread.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(const std::vector<FolderSample>& samples, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPointF> points_; ///< x in seconds since the first sample, y in bytes
};

} // namespace pelx
