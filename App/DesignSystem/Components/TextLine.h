#pragma once

#include <QWidget>

#include <optional>

#include "DesignSystem/TextStyle.h"
#include "DesignSystem/Tokens.h"

namespace pelx {

/// One line of text that never wraps: when too narrow it is truncated with "…" where `elide`
/// says, or first shrunk down to `minimumScale` of its size when that is below 1. Drawn in a
/// token's colour (resolved at paint time) or the palette's text colour. Main thread.
class TextLine : public QWidget {
    Q_OBJECT
public:
    explicit TextLine(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString& text);
    void setTextFont(const QFont& font);
    void setToken(std::optional<Token> token);
    void setElide(Qt::TextElideMode elide) { elide_ = elide; }
    void setMinimumScale(double scale) { minimumScale_ = scale; }

    /// The font scale and the drawn text at `width`: shrunk no further than the minimum scale,
    /// then truncated.
    [[nodiscard]] std::pair<double, QString> fitted(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::optional<Token> token_;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    double minimumScale_ = 1.0;
};

} // namespace pelx
