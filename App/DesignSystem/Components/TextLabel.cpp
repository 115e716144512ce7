#include "DesignSystem/Components/TextLabel.h"

#include <QEvent>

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

TextLabel::Measured TextLabel::measured() const {
    return {text(), font(), contentsMargins(), margin(), indent(), wordWrap(), alignment(), logicalDpiY()};
}

int TextLabel::heightForWidth(int width) const {
    // A few widths are enough: a scroll area asks with and without its scroll bar.
    constexpr size_t kept = 4;
    Measured now = measured();
    if (!(now == measuredFor_)) {
        measuredFor_ = std::move(now);
        heights_.clear();
    }
    for (const auto& [measuredWidth, height] : heights_)
        if (measuredWidth == width) return height;
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() == kept) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

void TextLabel::changeEvent(QEvent* event) {
    // Another style may lay the same text out differently.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) heights_.clear();
    QLabel::changeEvent(event);
}

void TextLabel::applyColor() {
    if (!token_) return;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, tokenColor(*token_));
    setPalette(colours);
}

} // namespace pelx
