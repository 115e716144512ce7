#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <string_view>

/// The project's own symbols: one SVG per symbol name, compiled in as ":/symbols/<name>.svg",
/// drawn in one colour chosen at paint time (black ink takes the colour, white details are
/// holes). Main thread (they paint with Qt's GUI classes).
namespace pelx::Symbols {

/// Whether a drawing exists for `name`.
[[nodiscard]] bool has(std::string_view name);

/// Every symbol name that has a drawing, sorted.
[[nodiscard]] QStringList names();

/// `name` drawn in `color` inside a `side` × `side` square (logical pixels) at `devicePixelRatio`,
/// aspect ratio kept and centred. A name without a drawing gives a null pixmap and a warning.
[[nodiscard]] QPixmap pixmap(std::string_view name, const QColor& color, int side,
                             qreal devicePixelRatio = 1.0);

/// The same drawing as an icon, for actions and buttons.
[[nodiscard]] QIcon icon(std::string_view name, const QColor& color, int side);

} // namespace pelx::Symbols
