/*
 * Lays out a fixed symbol column beside a title and a wrapped body, then gives the whole widget
 * one spoken name made from both texts.
 */
#include "Shell/OnboardingPoint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Shell/ShellAccessibility.h"

namespace pelx {

namespace {

constexpr int symbolColumn = 30;

} // namespace

OnboardingPoint::OnboardingPoint(const char* symbol, const QString& title, const QString& text,
                                 QWidget* parent)
    : QWidget(parent) {
    installShellAccessibility();
    setObjectName("onboarding.point");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QFont symbolFont = textFont(TextStyle::title2);
    // The symbol's size follows the height of the title2 font, so it grows with the text.
    auto* mark = new SymbolView(symbol, Token::accent, QFontMetrics(symbolFont).height());
    // Symbols differ in width; the fixed column keeps the titles of stacked points on one left
    // edge.
    mark->setFixedWidth(symbolColumn);
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(new TextLabel(title, textFont(TextStyle::headline), std::nullopt));
    auto* body = new TextLabel(text, textFont(TextStyle::callout), Token::textSecondary);
    body->setWordWrap(true);
    lines->addWidget(body);
    layout->addLayout(lines, 1);
    // With the title "A" and the text "B", the name is "A, B".
    setAccessibleName(title + QStringLiteral(", ") + text);
}

} // namespace pelx
