#pragma once

#include <QWidget>

#include <optional>

namespace pelx {

/// A statistic: the title (caption, `textSecondary`), the value (title 2, semibold, tabular
/// digits, one line shrinking to 70% before truncating) and, when given, the detail (caption,
/// `textTertiary`, at most two lines, the second cut with "…"). Stretched to the full width; read by
/// assistive technology as one element. Texts are shown as given. Main thread.
class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString& title, const QString& value, const std::optional<QString>& detail,
             QWidget* parent = nullptr);

    /// `text` as wrapped at `width` in `font` over at most `lines` lines, the last one cut with
    /// "…" when the text goes on; the text itself when it fits.
    [[nodiscard]] static QString clamped(const QString& text, const QFont& font, int width, int lines);
};

} // namespace pelx
