#pragma once

#include <QColor>
#include <QPalette>

#include "DesignSystem/Tokens.h"

namespace pelx {

/// The colours of controls that the tokens do not name but derive: primary text, outlines, filled
/// faces and their states, each chosen to stay legible (see Contrast) in both schemes. The
/// application palette carries them (Appearance::palette) and the style draws with them. Pure; any
/// thread.
namespace ControlColors {

/// A face filled with a tint and the text drawn on it.
struct Filled {
    QColor fill;
    QColor text;
};

/// Primary text, near black or near white.
[[nodiscard]] QColor text(ColorScheme scheme);
/// A filled control (prominent and default buttons, the selected segment, a selected row): near-black
/// text on the bright dark tint; white text on the light tint, deepened until the text reads.
[[nodiscard]] Filled filled(Token tint, ColorScheme scheme);
/// Outline of buttons, fields, boxes and scroll handles: tertiary text, moved toward primary text
/// until it stands out from the canvas and both surfaces.
[[nodiscard]] QColor boundary(ColorScheme scheme);
/// Placeholder of an empty text field: tertiary text, moved toward primary text until it reads on
/// the surface.
[[nodiscard]] QColor placeholder(ColorScheme scheme);

/// How far the pointer engages a plain control.
enum class Press { none, hovered, pressed };
/// `fill` mixed a little toward `toward` when hovered and more when pressed.
[[nodiscard]] QColor engaged(const QColor& fill, const QColor& toward, Press press);
/// The face of a control: the palette's button colour, or its highlight for a `highlighted` one
/// (default button, checked segment), mixed a little with the plain button text when hovered and
/// more when pressed. On a highlight that mix moves away from the highlighted text in both schemes.
[[nodiscard]] QColor face(const QPalette& palette, Press press, bool highlighted);
/// A selection that keeps a row's own colours: the palette's highlight, translucent, laid over
/// whatever is beneath it.
[[nodiscard]] QColor softSelection(const QPalette& palette);
/// What a selected list row shows behind its texts: the soft selection over the surface.
[[nodiscard]] QColor selectedRow(ColorScheme scheme);
/// `token` as a selected list row draws its texts and marks: the token, moved toward primary
/// text only as far as it takes to read on the selection, so a row keeps its colours and every
/// text of it stays legible.
[[nodiscard]] QColor onSelectedRow(Token token, ColorScheme scheme);

} // namespace ControlColors

} // namespace pelx
