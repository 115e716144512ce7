#pragma once

#include <QLabel>

#include <optional>

#include "DesignSystem/TextStyle.h"
#include "DesignSystem/Tokens.h"

namespace pelx {

/// A plain-text label in a text style and, when given, a token's colour that follows the
/// appearance. Never interprets the text as markup. Main thread.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, std::optional<Token> token, QWidget* parent = nullptr);

private:
    void applyColor();
    std::optional<Token> token_;
};

} // namespace pelx
