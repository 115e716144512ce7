/*
 * Wraps one widget in a padded layout and paints the rounded background behind it from the current
 * tokens.
 */
#include "DesignSystem/Components/Card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "DesignSystem/Appearance.h"

namespace pelx {

Card::Card(QWidget* content, qreal padding, QWidget* parent) : QWidget(parent) {
    const int margin = int(std::lround(padding));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content); // the full width: its own layout aligns what it holds
    // Only the horizontal policy is widened; the content keeps its own vertical one.
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide straddles its path, so the half-point inset keeps the outline whole: a card 100
    // wide is outlined from 0.5 to 99.5.
    const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(tokenColor(Token::hairline), 1));
    painter.setBrush(tokenColor(Token::surface));
    painter.drawRoundedRect(inside, 14, 14);
}

} // namespace pelx
