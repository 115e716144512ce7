/*
 * Builds a title, a bar and a detail line with an optional cancel button, on a painted rounded
 * background. Callers drive it with `setDetail` and `setFraction`; the latter converts through
 * `barValue` to the integer steps of the bar, and the constructor takes the same route for the
 * first value. An absent fraction means that progress is unknown.
 */
#include "DesignSystem/Components/ProgressLine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

std::optional<int> ProgressLine::barValue(std::optional<double> fraction) {
    if (!fraction) return std::nullopt;
    // NaN is caught first, since clamping would let it through and rounding it to an integer gives
    // no dependable result. Other values stop at the ends: 1.2 becomes 1.0 and fills all
    // `barSteps`, -0.3 becomes 0.
    const double clamped = std::isnan(*fraction) ? 0.0 : std::clamp(*fraction, 0.0, 1.0);
    return int(std::lround(clamped * barSteps));
}

ProgressLine::ProgressLine(const QString& title, const QString& detail, std::optional<double> fraction,
                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar), detail_(new TextLine(detail)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    stack->addWidget(new TextLabel(title, textFont(TextStyle::callout, QFont::Medium), std::nullopt));
    bar_->setTextVisible(false);
    bar_->setMaximumHeight(6);
    stack->addWidget(bar_);
    detail_->setTextFont(textFont(TextStyle::caption, std::nullopt, true));
    detail_->setToken(Token::textSecondary);
    // Cutting in the middle keeps both ends of a long detail readable.
    detail_->setElide(Qt::ElideMiddle);
    stack->addWidget(detail_);
    row->addLayout(stack, 1);
    // Tested before the callback is moved into the closure, which then owns it; an empty one adds
    // no button.
    if (onCancel) {
        auto* cancel = new QPushButton(QString::fromStdString(L("Cancel")));
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [run = std::move(onCancel)] { run(); });
        row->addWidget(cancel);
    }
    setFraction(fraction);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ProgressLine::setDetail(const QString& detail) { detail_->setText(detail); }

// The range alone switches between the two modes, so work that starts with unknown progress can
// gain a fraction later and lose it again.
void ProgressLine::setFraction(std::optional<double> fraction) {
    const std::optional<int> value = barValue(fraction);
    bar_->setRange(0, value ? barSteps : 0); // an empty range is Qt's indeterminate bar
    if (value) bar_->setValue(*value);
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokenColor(Token::hairline), 1));
    painter.setBrush(tokenColor(Token::surface));
    // Half the pen's width comes off each edge, so that the widget's bounds do not clip the
    // outline.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace pelx
