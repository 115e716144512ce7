/*
 * Draws used space over time as three Qt Charts series that share a date axis and a size axis. The
 * constructor builds series and axes once; later calls only replace their contents. setSamples
 * stores the full set of points and their value range, sets both axes, and hands over to redraw,
 * which thins the points to the plot's pixel width. A resize goes through redraw as well.
 * applyColors runs at construction and on each appearance change, and touches no sample data.
 */
#include "Features/History/HistoryChart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QScatterSeries>

#include <algorithm>
#include <cmath>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/TextStyle.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

/// Points drawn only for short series, where each sample can be told apart.
constexpr size_t maximumMarkedSamples = 60;

QList<QPointF> toQt(const std::vector<HistorySeries::Point>& points) {
    QList<QPointF> list;
    list.reserve(qsizetype(points.size()));
    for (const HistorySeries::Point& point : points) list.append({point.x, point.y});
    return list;
}

/// A round step (1, 2 or 5 times a power of ten) giving about four intervals over `span`.
double roundStep(double span) {
    // `span` must be above zero, as the logarithm has no finite value at 0; the padding in
    // usedDomain keeps it at 100,000,000 or more. For that span `rough` is 25,000,000 and `power`
    // 10,000,000: factors 1 and 2 fall short, so the step is 50,000,000. The step is not below
    // `rough`, which limits the axis to about four intervals.
    const double rough = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (rough <= factor * power) return factor * power;
    // Reached when `rough` is more than five times `power`: 70,000,000 gives 100,000,000.
    return 10 * power;
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent)
    : QChartView(parent), line_(new QLineSeries), floor_(new QLineSeries),
      area_(new QAreaSeries(new QLineSeries, floor_)), marks_(new QScatterSeries), dates_(new QDateTimeAxis),
      sizes_(new QCategoryAxis) {
    setObjectName(QStringLiteral("history.chart"));
    // The area series draws its two bounding lines but does not own them.
    area_->upperSeries()->setParent(area_);
    floor_->setParent(area_);
    setRenderHint(QPainter::Antialiasing);
    setFixedHeight(240);
    setAccessibleName(QString::fromStdString(L("Used space over time")));

    // The view made its own chart; setChart() would release it without deleting it.
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins({0, 0, 0, 0});
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    // The area goes in first, so the line and the points are painted over its fill.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_),
          static_cast<QAbstractSeries*>(marks_)})
        chart->addSeries(series);
    chart->addAxis(dates_, Qt::AlignBottom);
    chart->addAxis(sizes_, Qt::AlignLeft);
    // attachAxis needs both the series and the axis to be in the chart already, so this loop
    // follows the adding of both.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(dates_);
        series->attachAxis(sizes_);
    }
    dates_->setFormat(QStringLiteral("MMM d"));
    dates_->setGridLineVisible(false);
    sizes_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    marks_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    marks_->setMarkerSize(5);
    applyColors();
    // With this view as the receiver, Qt drops the connection when the chart is destroyed.
    connect(&Appearance::shared(), &Appearance::changed, this, &HistoryChart::applyColors);
}

void HistoryChart::setSamples(const std::vector<VolumeSample>& samples) {
    points_ = HistorySeries::usedPoints(samples);
    domain_ = HistorySeries::usedDomain(samples);
    marked_ = samples.size() <= maximumMarkedSamples;
    // Both iterators are dereferenced just below, so `samples` must not be empty.
    const auto [lowest, highest] = std::minmax_element(
        points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    setAccessibleDescription(QString::fromStdString(L("%d samples from %@ to %@", int64_t(samples.size()),
                                                      ByteFormat::string(int64_t(lowest->y)),
                                                      ByteFormat::string(int64_t(highest->y)))));

    // The size axis: round marks inside the domain, each labelled once.
    for (const QString& label : sizes_->categoriesLabels()) sizes_->remove(label);
    sizes_->setRange(domain_.low, domain_.high);
    // With the old labels gone, this sets where the first category begins. The marks must then be
    // appended in ascending order, because the axis takes only an end value above the last one.
    sizes_->setStartValue(domain_.low);
    const double step = roundStep(domain_.high - domain_.low);
    // Starts at the first multiple of `step` inside the domain. A flat 1,020,000,000 bytes has the
    // domain 970,000,000 to 1,070,000,000 and the step 50,000,000, so the marks are 1,000,000,000
    // and 1,050,000,000.
    for (double mark = std::ceil(domain_.low / step) * step; mark <= domain_.high; mark += step) {
        // Rounded sizes can repeat on a narrow range; the axis takes each label once.
        const QString label = QString::fromStdString(ByteFormat::string(int64_t(mark)));
        if (!sizes_->categoriesLabels().contains(label)) sizes_->append(label, mark);
    }
    dates_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(points_.front().x)),
                     QDateTime::fromMSecsSinceEpoch(qint64(points_.back().x)));
    const double days = (points_.back().x - points_.front().x) / 86'400'000.0;
    // Below two days a date label would hardly change along the axis, so times are shown: 36 hours
    // is 1.5 days and gives "HH:mm".
    dates_->setFormat(days < 2 ? QStringLiteral("HH:mm") : QStringLiteral("MMM d"));
    // redraw returns early when the column count is unchanged. It is at least 1 there, so -1
    // matches no width and forces the new samples to be drawn.
    drawnColumns_ = -1;
    redraw();
}

int HistoryChart::markedCount() const { return int(marks_->count()); }

void HistoryChart::resizeEvent(QResizeEvent* event) {
    // The base class fits the chart to the new size first; redraw then reads the plot area.
    QChartView::resizeEvent(event);
    redraw();
}

void HistoryChart::redraw() {
    // A resize can arrive before the first setSamples, and front() and back() below need at least
    // one point.
    if (points_.empty()) return;
    const int plotWidth = int(chart()->plotArea().width());
    // Falls back to the view's width while the plot area has none, and to 1 if that is zero too.
    const int columns = std::max(1, plotWidth > 0 ? plotWidth : width());
    if (columns == drawnColumns_) return;
    drawnColumns_ = columns;
    drawn_ = HistorySeries::reducedToColumns(points_, columns);
    const QList<QPointF> drawn = toQt(drawn_);
    line_->replace(drawn);
    area_->upperSeries()->replace(drawn);
    // The lower edge is a straight line at the bottom of the domain, so its two end points are
    // enough.
    floor_->replace(QList<QPointF>{{points_.front().x, domain_.low}, {points_.back().x, domain_.low}});
    // The points come from the full series, not the reduced one, so a narrow chart still marks
    // each sample.
    marks_->replace(marked_ ? toQt(points_) : QList<QPointF>{});
}

void HistoryChart::applyColors() {
    const QColor accent = tokenColor(Token::accent);
    QPen pen(accent, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    line_->setPen(pen);
    QLinearGradient fill(0, 0, 0, 1);
    // Gradient coordinates from 0 to 1 then refer to the filled shape, so the fade spans its
    // height at any chart size.
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor top = accent;
    top.setAlphaF(0.35f);
    QColor bottom = accent;
    bottom.setAlphaF(0.02f);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    area_->setBrush(fill);
    // Without this the area would also outline its sides and floor; the visible line is drawn by
    // `line_` alone.
    area_->setPen(Qt::NoPen);
    marks_->setColor(accent);
    marks_->setBorderColor(accent);
    const QFont font = textFont(TextStyle::caption, std::nullopt, true);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(dates_), static_cast<QAbstractAxis*>(sizes_)}) {
        axis->setLabelsBrush(tokenColor(Token::textSecondary));
        axis->setLabelsFont(font);
        axis->setLinePen(QPen(tokenColor(Token::hairline), 1));
        axis->setGridLinePen(QPen(tokenColor(Token::hairline), 1));
    }
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent"));
}

} // namespace pelx
