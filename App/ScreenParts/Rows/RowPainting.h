#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

namespace pelx {

enum class Token;

/// Drawing shared by the list delegates whose rows show scan-tree nodes: the row's background,
/// the cleanup checkbox as the Checkbox component draws it, and symbols and text in a token's
/// colour. Main thread.
namespace RowPainting {

/// The side of the checkbox's face and of its click area.
inline constexpr int checkboxSide = 15;

/// The row's background: a selected row takes the soft selection, so its texts, checkbox and bars
/// keep their own colours; any other as the style draws it (hover included).
void background(QPainter& painter, const QStyleOptionViewItem& option);
/// The colour the row draws `token`'s texts and marks in: the token itself, raised on a selected
/// row until it reads on the selection.
[[nodiscard]] QColor ink(const QStyleOptionViewItem& option, Token token);
/// Primary text: the palette's text colour, which reads on the selection too.
[[nodiscard]] QColor primary(const QStyleOptionViewItem& option);
/// The checkbox square whose left edge is at `left`, centred on the row.
[[nodiscard]] QRect checkboxRect(const QRect& row, int left);
void checkbox(QPainter& painter, const QRect& square, bool on);
/// `symbol` in `color` filling `square`.
void symbol(QPainter& painter, const QRect& square, const char* symbol, const QColor& color);
/// One line of `text` in `rect`, truncated where `elide` says, aligned by `alignment`.
void text(QPainter& painter, const QRect& rect, const QString& text, Qt::TextElideMode elide, int alignment);

} // namespace RowPainting

} // namespace pelx
