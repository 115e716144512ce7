#pragma once

#include <QLabel>

#include <optional>
#include <utility>
#include <vector>

#include "DesignSystem/TextStyle.h"
#include "DesignSystem/Tokens.h"

namespace pelx {

/// A plain-text label in a text style and, when given, a token's colour that follows the
/// appearance. Never interprets the text as markup. A wrapped label lays its text out once per
/// width asked: nested layouts ask the same height many times while a screen is first laid out.
/// Main thread.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, std::optional<Token> token, QWidget* parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    /// What the measured heights depend on besides the width.
    struct Measured {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        bool wrapped = false;
        Qt::Alignment alignment;
        int dpi = 0;
        friend bool operator==(const Measured&, const Measured&) = default;
    };
    [[nodiscard]] Measured measured() const;

    std::optional<Token> token_;
    /// The heights measured for `measuredFor_`, the latest width last.
    mutable Measured measuredFor_;
    mutable std::vector<std::pair<int, int>> heights_;
};

} // namespace pelx
