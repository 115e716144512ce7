#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

#include "DesignSystem/Tokens.h"

namespace pelx {

class DesktopSettings;

/// The colour scheme the windows are drawn in, and the colours of tokens under it. One shared
/// instance; components resolve tokens through it at paint time and repaint on `changed`, so a
/// switch recolours every view without rebuilding it. Main thread only.
class Appearance : public QObject {
    Q_OBJECT
public:
    /// The process's appearance, light until `setScheme` or `follow` says otherwise.
    [[nodiscard]] static Appearance& shared();

    /// The scheme for a chosen appearance text (the launch option when given, else the stored
    /// "appearance" setting): exactly "light" or "dark" pick that scheme; any other text follows
    /// the desktop's scheme, and light when the desktop gives none.
    [[nodiscard]] static ColorScheme resolve(const QString& choice,
                                             const std::optional<ColorScheme>& desktop);

    /// Resolves `choice`, asking `desktop` only when the choice follows the system, and applies it.
    void follow(const QString& choice, DesktopSettings& desktop);

    [[nodiscard]] ColorScheme scheme() const { return scheme_; }
    /// Applies `scheme`: the application palette (for the Fusion style) and `changed` when it differs.
    void setScheme(ColorScheme scheme);

    /// `token` under the current scheme.
    [[nodiscard]] QColor color(Token token) const { return Tokens::color(token, scheme_); }

    /// The Fusion palette built from the tokens for `scheme`.
    [[nodiscard]] static QPalette palette(ColorScheme scheme);

signals:
    void changed();

private:
    Appearance() = default;
    ColorScheme scheme_ = ColorScheme::light;
};

/// Shorthand for `Appearance::shared().color(token)`.
[[nodiscard]] inline QColor tokenColor(Token token) { return Appearance::shared().color(token); }

} // namespace pelx
