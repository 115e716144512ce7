#pragma once

#include <QProxyStyle>

namespace pelx {

/// The application's widget style: Fusion, with buttons, segments, fields, boxes, scroll bars,
/// sliders and row selections drawn in the palette's legible control colours (ControlColors).
/// Plain buttons and fields wear the palette's dark role as their outline; default buttons and the
/// checked button of a segment row are filled with the highlight and lettered in highlighted
/// text; a checked auto-raised tool button (a sidebar row) and a selected row shown by a widget
/// get a translucent highlight that keeps their own colours. Everything is read from the option's
/// palette at paint time, so a new application palette recolours every control. Main thread.
class DesignStyle : public QProxyStyle {
    Q_OBJECT
public:
    DesignStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget = nullptr) const override;

private:
    void drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
};

} // namespace pelx
