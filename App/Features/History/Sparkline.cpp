/*
 * Draws a folder's sizes as a small line without axes. The constructor turns the samples into
 * points of seconds and bytes once, and each paint scales those points to the widget's area, so
 * new samples need a new widget.
 */
#include "Features/History/Sparkline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>

#include "DesignSystem/Appearance.h"

namespace pelx {

Sparkline::Sparkline(const std::vector<FolderSample>& samples, QWidget* parent) : QWidget(parent) {
    setFixedSize(120, 26);
    setAccessibleName(QString()); // decorative
    for (const FolderSample& sample : samples) {
        // Measured from the first sample, whose x is therefore 0. With no samples the loop does
        // not run and front() is not reached.
        const std::chrono::duration<double> since = sample.date - samples.front().date;
        points_.emplace_back(since.count(), double(sample.allocated));
    }
    // The accent colour is looked up during painting, so a repaint is enough to follow a change of
    // appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void Sparkline::paintEvent(QPaintEvent*) {
    // One point makes no line, and the searches below need at least one point to dereference.
    if (points_.size() < 2) return;
    const auto [left, right] = std::minmax_element(points_.begin(), points_.end(),
                                                   [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const auto [low, high] = std::minmax_element(points_.begin(), points_.end(),
                                                 [](QPointF a, QPointF b) { return a.y() < b.y(); });
    // One point is left free on each side, so the 1.5-wide pen is not cut off at the edges.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double xSpan = right->x() - left->x();
    const double ySpan = high->y() - low->y();
    QPainterPath path;
    for (size_t i = 0; i < points_.size(); ++i) {
        // Samples taken at the same moment have no span to divide by and go to the middle.
        const double x =
            area.left() + (xSpan > 0 ? (points_[i].x() - left->x()) / xSpan : 0.5) * area.width();
        // Subtracted from the bottom because y grows downwards on screen. In the 26-point height
        // the smallest size lands at 25, the largest at 1, and a folder whose size never changed
        // gives a flat line at 13.
        const double y =
            area.bottom() - (ySpan > 0 ? (points_[i].y() - low->y()) / ySpan : 0.5) * area.height();
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokenColor(Token::accent), 1.5));
    painter.drawPath(path);
}

} // namespace pelx
