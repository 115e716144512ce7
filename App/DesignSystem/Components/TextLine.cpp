#include "DesignSystem/Components/TextLine.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "DesignSystem/Appearance.h"

namespace pelx {

TextLine::TextLine(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void TextLine::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void TextLine::setTextFont(const QFont& font) {
    setFont(font);
    updateGeometry();
}

void TextLine::setToken(std::optional<Token> token) {
    token_ = token;
    update();
}

std::pair<double, QString> TextLine::fitted(int width) const {
    const int natural = fontMetrics().horizontalAdvance(text_);
    double scale = 1.0;
    if (natural > width && natural > 0) scale = std::max(minimumScale_, double(width) / natural);
    QFont shrunk = font();
    shrunk.setPointSizeF(font().pointSizeF() * scale);
    return {scale, QFontMetrics(shrunk).elidedText(text_, elide_, width)};
}

QSize TextLine::sizeHint() const {
    // Eliding measures the text to the fraction of a pixel: a width rounded down would cut its
    // last letters.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))), fontMetrics().height()};
}

QSize TextLine::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto [scale, shown] = fitted(width());
    QFont drawn = font();
    drawn.setPointSizeF(font().pointSizeF() * scale);
    painter.setFont(drawn);
    painter.setPen(token_ ? tokenColor(*token_) : palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace pelx
