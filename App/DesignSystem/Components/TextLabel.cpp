#include "DesignSystem/Components/TextLabel.h"

#include "DesignSystem/Appearance.h"

namespace pelx {

TextLabel::TextLabel(const QString& text, const QFont& font, std::optional<Token> token, QWidget* parent)
    : QLabel(parent), token_(token) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColor();
    if (token_) connect(&Appearance::shared(), &Appearance::changed, this, &TextLabel::applyColor);
}

void TextLabel::applyColor() {
    if (!token_) return;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, tokenColor(*token_));
    setPalette(colours);
}

} // namespace pelx
