#pragma once

#include <QFont>

#include <optional>

namespace pelx {

/// The text roles every view writes with.
enum class TextStyle { title2, title3, headline, body, callout, caption, caption2 };

/// The font of `style`: the desktop's default font (the application font) scaled by the role's
/// ratio to body text, with the role's weight unless `weight` is given. With `tabularDigits`
/// the digits all have one width: the UI font itself when its digits already do, else the
/// desktop's fixed-width font at the same size and weight. Main thread.
[[nodiscard]] QFont textFont(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt,
                             bool tabularDigits = false);

/// Whether every digit of `font` has the same advance.
[[nodiscard]] bool hasTabularDigits(const QFont& font);

} // namespace pelx
