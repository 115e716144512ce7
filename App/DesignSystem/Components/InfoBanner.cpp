/*
 * Lays out a symbol, wrapping text and an optional button in one row, and paints the tinted
 * background itself. The constructor fixes the contents; a scheme switch triggers a repaint, and
 * `paintEvent` looks up the fill colour anew.
 */
#include "DesignSystem/Components/InfoBanner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"

namespace pelx {

InfoBanner::InfoBanner(const std::string& symbol, const QString& text,
                       const std::optional<QString>& actionTitle, std::function<void()> action,
                       QWidget* parent)
    : QWidget(parent) {
    const QFont font = textFont(TextStyle::callout);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // As high as one line of text and aligned to the top, the symbol stays beside the first line
    // when the text wraps.
    layout->addWidget(new SymbolView(symbol, Token::accentSecondary, QFontMetrics(font).height()), 0,
                      Qt::AlignTop);
    auto* label = new TextLabel(text, font, Token::textSecondary);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    layout->addSpacing(8);
    if (actionTitle && action) {
        auto* button = new QPushButton(*actionTitle);
        // In a dialog Qt makes push buttons auto-default, which would let Return press this one.
        button->setAutoDefault(false);
        button->setFont(textFont(TextStyle::callout));
        connect(button, &QPushButton::clicked, this, [run = std::move(action)] { run(); });
        layout->addWidget(button, 0, Qt::AlignTop);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void InfoBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = tokenColor(Token::accentSecondary);
    fill.setAlphaF(0.08f);
    painter.setBrush(fill);
    // Without a pen there is no outline to keep inside the edge, so the full rectangle is used.
    painter.drawRoundedRect(rect(), 10, 10);
}

} // namespace pelx
