#include "DesignSystem/Components/RiskBadge.h"

#include <QHBoxLayout>
#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"

namespace pelx {

Token RiskBadge::riskToken(Risk risk) {
    switch (risk) {
    case Risk::low:
        return Token::low;
    case Risk::review:
        return Token::review;
    case Risk::high:
        return Token::high;
    }
    return Token::review;
}

const char* RiskBadge::riskSymbol(Risk risk) {
    switch (risk) {
    case Risk::low:
        return "checkmark.circle.fill";
    case Risk::review:
        return "eye.circle.fill";
    case Risk::high:
        return "exclamationmark.triangle.fill";
    }
    return "eye.circle.fill";
}

QColor RiskBadge::background(Risk risk) {
    QColor fill = tokenColor(riskToken(risk));
    fill.setAlphaF(0.13f);
    return fill;
}

RiskBadge::RiskBadge(Risk risk, QWidget* parent) : QWidget(parent), risk_(risk) {
    installComponentAccessibility();
    const QFont font = textFont(TextStyle::caption, QFont::Medium);
    const QString text = QString::fromStdString(title(risk));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(7, 2, 7, 2);
    layout->setSpacing(3);
    layout->addWidget(new SymbolView(riskSymbol(risk), riskToken(risk), QFontMetrics(font).height()));
    layout->addWidget(new TextLabel(text, font, riskToken(risk)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void RiskBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background(risk_));
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
}

} // namespace pelx
