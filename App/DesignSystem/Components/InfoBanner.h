#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace pelx {

/// A notice: the symbol in `accentSecondary`, the text (callout, `textSecondary`, wrapping)
/// and, only when both an action title and an action are given, a small button running the
/// action; padded 12 on a rounded rectangle (radius 10) of `accentSecondary` at 8% opacity.
/// Texts are shown as given. Main thread.
class InfoBanner : public QWidget {
    Q_OBJECT
public:
    InfoBanner(const std::string& symbol, const QString& text,
               const std::optional<QString>& actionTitle = std::nullopt, std::function<void()> action = {},
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pelx
