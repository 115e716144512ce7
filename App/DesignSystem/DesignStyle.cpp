/*
 * Paints the application's controls over Fusion, taking charge of some elements and passing the
 * rest on. Each draw override picks out its elements, checks the option's concrete type where it
 * needs that type's fields, and then either paints and returns or falls through to QProxyStyle.
 * The free functions turn option state and palette into faces, frames and marks, with pressOf and
 * partPress deciding how engaged a control looks. A push button or segment takes two calls, its
 * face through drawPrimitive and its label through drawControl, so both must judge alike whether
 * it is highlighted. The class keeps no state between calls.
 */
#include "DesignSystem/DesignStyle.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <optional>

#include "DesignSystem/Contrast.h"
#include "DesignSystem/ControlColors.h"

namespace pelx {

namespace {

using Press = ControlColors::Press;

constexpr qreal faceRadius = 5;
constexpr qreal fieldRadius = 3;
constexpr qreal boxRadius = 3;
// Dims check boxes, radio buttons and the slider's track and knob as a whole. Buttons and fields
// do not use it; when disabled they only have their outline faded.
constexpr qreal disabledOpacity = 0.45;
// Opacity of the button-text colour that ink() lays over the background. Black ink on white turns
// 255 into about 235 when hovered and about 214 when pressed.
constexpr double hoverInkAlpha = 0.08;
constexpr double pressInkAlpha = 0.16;
constexpr int pushButtonExtraWidth = 8;
constexpr int menuButtonExtraWidth = 6;
constexpr int scrollHandleInset = 3;
constexpr int sliderTrackThickness = 4;
// Height of the underline of the current tab. The hover ink of the other tabs stops this far above
// the bottom edge, so it never covers the strip where an underline would go.
constexpr int tabMarkThickness = 2;

bool enabled(const QStyleOption& option) { return option.state & QStyle::State_Enabled; }

// Reads the engagement of a whole control from its state flags. Sunken is tested before MouseOver
// because a button held down under the pointer carries both and must look pressed. A disabled
// control is never engaged, whatever other flags it has.
Press pressOf(const QStyleOption& option) {
    if (!enabled(option)) return Press::none;
    if (option.state & QStyle::State_Sunken) return Press::pressed;
    if (option.state & QStyle::State_MouseOver) return Press::hovered;
    return Press::none;
}

/// How the pointer engages one part of a complex control.
Press partPress(const QStyleOptionComplex& option, QStyle::SubControl part) {
    // State_Sunken describes the control as a whole, so activeSubControls has to name the part
    // first. Without that test, pressing a scroll bar's arrow would also darken its handle.
    if (!enabled(option) || !(option.activeSubControls & part)) return Press::none;
    return (option.state & QStyle::State_Sunken) ? Press::pressed : Press::hovered;
}

// Qt sets State_KeyboardFocusChange when focus last moved by keyboard, so the ring shows for
// someone tabbing through controls and not after a plain click.
bool keyboardFocus(const QStyleOption& option) {
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

/// The outline of a disabled control, halfway to the face it surrounds.
QColor faded(const QColor& outline, const QColor& face) { return Contrast::mix(outline, face, 0.5); }

/// A rounded shape filling `rect`, its outline drawn inside the edge.
void paintRounded(QPainter& painter, const QRect& rect, const QBrush& fill, const QPen& outline,
                  qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the path moves in by half the pen width to keep the
    // whole outline within `rect`: 0.5 for a 1-pixel outline, 1 for a 2-pixel focus ring. A NoPen
    // pen still reports a width of 1, hence the explicit zero, which lets a borderless fill reach
    // the edge.
    const qreal inset = outline.style() == Qt::NoPen ? 0 : outline.widthF() / 2;
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

/// A button's face: plain (button colour, dark outline) or highlighted (filled with the highlight).
void paintButtonFace(QPainter& painter, const QStyleOption& option, bool highlighted) {
    const QPalette& palette = option.palette;
    const QColor fill = ControlColors::face(palette, pressOf(option), highlighted);
    // A highlighted face is outlined in its own fill, so no separate border shows, and fading that
    // outline toward the fill changes nothing.
    QPen outline(highlighted ? fill : palette.color(QPalette::Dark), 1);
    if (!enabled(option)) outline.setColor(faded(outline.color(), fill));
    // Comes last so that the ring replaces the ordinary outline. On a highlighted face a ring in
    // the highlight would vanish into the fill, so it takes the plain button text colour there.
    if (keyboardFocus(option))
        outline = QPen(palette.color(highlighted ? QPalette::ButtonText : QPalette::Highlight), 2);
    paintRounded(painter, option.rect, fill, outline, faceRadius);
}

/// The translucent ink of an engaged borderless control, over whatever is beneath it.
std::optional<QColor> ink(const QStyleOption& option) {
    const Press press = pressOf(option);
    // No value means there is nothing to paint, and callers then leave the background untouched.
    if (press == Press::none) return std::nullopt;
    QColor color = option.palette.color(QPalette::ButtonText);
    color.setAlphaF(press == Press::pressed ? pressInkAlpha : hoverInkAlpha);
    return color;
}

// Frames a field, filling it with `fill`; Qt::NoBrush leaves what is already painted inside.
// Unlike a button, a field shows its ring for any focus, clicks included, since it marks where
// typing goes.
void paintFieldFrame(QPainter& painter, const QStyleOption& option, const QBrush& fill) {
    const QPalette& palette = option.palette;
    QPen outline(palette.color(QPalette::Dark), 1);
    if (option.state & QStyle::State_HasFocus) outline = QPen(palette.color(QPalette::Highlight), 2);
    // Fading runs after the focus choice, so it applies to whichever outline was picked and keeps
    // that outline's width.
    if (!enabled(option)) outline.setColor(faded(outline.color(), palette.color(QPalette::Base)));
    paintRounded(painter, option.rect, fill, outline, fieldRadius);
}

// Draws the box for both stand-alone check boxes and checkable item view rows. On and partial
// share the filled look and differ only in the mark; if both flags are set, the tick wins.
void paintCheckBox(QPainter& painter, const QStyleOption& option) {
    const QPalette& palette = option.palette;
    const bool on = option.state & QStyle::State_On;
    const bool partial = option.state & QStyle::State_NoChange;
    const bool filled = on || partial;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled(option)) painter.setOpacity(disabledOpacity);
    // True for pressed as well as hovered. pressOf gives none for a disabled box, so an empty
    // disabled box keeps the dark outline even under the pointer.
    const bool hovered = pressOf(option) != Press::none;
    const QColor outline =
        filled || hovered ? palette.color(QPalette::Highlight) : palette.color(QPalette::Dark);
    // Half a pixel in on each side puts the 1-pixel outline wholly inside the option's rectangle.
    // A 16-pixel indicator thus has a 15-pixel box.
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(filled ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
    painter.drawRoundedRect(box, boxRadius, boxRadius);
    if (filled) {
        // The stroke grows with the box but never gets thinner than 1.5: a 15-pixel box gives 15 /
        // 8 = 1.875, while an 11-pixel one would give 1.375 and is raised to 1.5.
        QPen mark(palette.color(QPalette::HighlightedText), qMax(1.5, box.width() / 8));
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        // Maps fractions of the box to painter coordinates, so the marks scale with any indicator
        // size. In a 15-pixel box the tick starts 3.75 from the left and 7.8 from the top.
        const auto at = [&box](qreal x, qreal y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        if (on) {
            QPainterPath tick(at(0.25, 0.52));
            tick.lineTo(at(0.43, 0.70));
            tick.lineTo(at(0.76, 0.32));
            painter.drawPath(tick);
        } else {
            painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        }
    }
    painter.restore();
}

// Follows paintCheckBox in its colours, dimming and half-pixel inset, with a circle for the box
// and a dot for the mark.
void paintRadioButton(QPainter& painter, const QStyleOption& option) {
    const QPalette& palette = option.palette;
    const bool on = option.state & QStyle::State_On;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled(option)) painter.setOpacity(disabledOpacity);
    const bool hovered = pressOf(option) != Press::none;
    const QRectF circle = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(
        QPen(on || hovered ? palette.color(QPalette::Highlight) : palette.color(QPalette::Dark), 1));
    painter.setBrush(on ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
    painter.drawEllipse(circle);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(QPalette::HighlightedText));
        // A radius, not a diameter, so the dot spans 44% of the circle: 3.3 in a 15-pixel circle,
        // or 6.6 across.
        const qreal dot = circle.width() * 0.22;
        painter.drawEllipse(circle.center(), dot, dot);
    }
    painter.restore();
}

/// A tab above its page: the current one underlined in the highlight, the others inked when
/// hovered, none of them boxed.
void paintTopTab(QPainter& painter, const QStyleOptionTab& tab) {
    // Leaves a 1-pixel gap at the sides and top but keeps the bottom edge, so the underline sits
    // on the last row of the tab.
    const QRect rect = tab.rect.adjusted(1, 1, -1, 0);
    // QRect::bottom() is the last row inside the rectangle, which explains the + 1: with a bottom
    // of 29 and a thickness of 2, the mark covers rows 28 and 29. The current tab is tested first
    // and so never gets hover ink.
    if (tab.state & QStyle::State_Selected)
        painter.fillRect(rect.left(), rect.bottom() - tabMarkThickness + 1, rect.width(), tabMarkThickness,
                         tab.palette.color(QPalette::Highlight));
    else if (const auto color = ink(tab))
        paintRounded(painter, rect.adjusted(0, 0, 0, -tabMarkThickness), *color, Qt::NoPen, faceRadius);
}

/// A copy of `option` whose button text is the highlighted text.
template <typename Option>
Option lettered(const Option& option) {
    // Copies the concrete option type; a copy made as plain QStyleOption would lose the text, icon
    // and features the label is drawn from. Changing the copy's palette leaves the caller's option
    // as it was.
    Option copy(option);
    copy.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::HighlightedText));
    return copy;
}

} // namespace

// QProxyStyle takes ownership of the Fusion instance and sends it whatever the overrides below do
// not handle.
DesignStyle::DesignStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// A case that has painted its element returns. One that finds the wrong option type, or a variant
// it does not restyle, breaks out of the switch and reaches the base call at the end.
void DesignStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    switch (element) {
    case PE_PanelButtonCommand: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // A flat button has no face of its own, only ink while engaged. drawControl likewise
        // leaves its label in the plain text colour.
        if (button && (button->features & QStyleOptionButton::Flat)) {
            if (const auto color = ink(*option))
                paintRounded(*painter, option->rect, *color, Qt::NoPen, faceRadius);
            return;
        }
        // A disabled default button falls back to the plain face. drawControl repeats this test
        // for the label; if the two drifted apart, highlighted text could land on a plain face or
        // plain text on the highlight.
        const bool isDefault =
            button && (button->features & QStyleOptionButton::DefaultButton) && enabled(*option);
        paintButtonFace(*painter, *option, isDefault || (option->state & State_On));
        return;
    }
    case PE_PanelButtonTool:
        if (option->state & State_AutoRaise) {
            // A sidebar row or a symbol button: no face until checked or engaged.
            if (option->state & State_On)
                paintRounded(*painter, option->rect, ControlColors::softSelection(option->palette), Qt::NoPen,
                             faceRadius);
            else if (const auto color = ink(*option))
                paintRounded(*painter, option->rect, *color, Qt::NoPen, faceRadius);
            return;
        }
        // A segment of a picker, or a plain tool button.
        paintButtonFace(*painter, *option, option->state & State_On);
        return;
    case PE_PanelLineEdit: {
        // The line edit inside a spin box is framed by the spin box; a frameless one only fills.
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // `widget` is optional in style calls, so it is tested before its parent is asked for.
        // qobject_cast accepts a null parent and gives null.
        const bool inSpinBox = widget && qobject_cast<const QAbstractSpinBox*>(widget->parentWidget());
        if (frame && frame->lineWidth > 0 && !inSpinBox) {
            paintFieldFrame(*painter, *option, option->palette.base());
            return;
        }
        break;
    }
    case PE_FrameLineEdit:
        // Only the frame is wanted here, so the field's content is left unfilled.
        paintFieldFrame(*painter, *option, Qt::NoBrush);
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        paintCheckBox(*painter, *option);
        return;
    case PE_PanelMenu:
        // A menu on the surface, outlined so it stands out from the window it opens over.
        painter->fillRect(option->rect, option->palette.color(QPalette::Base));
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->setBrush(Qt::NoBrush);
        // A 1-pixel outline drawn with drawRect covers one column and row more than the
        // rectangle's size, so the last pixel is taken off to keep the right and bottom edges
        // inside the menu.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    case PE_FrameTabBarBase:
        // The line under a row of tabs, in the hairline like every other divider.
        if (const auto* base = qstyleoption_cast<const QStyleOptionTabBarBase*>(option);
            base && (base->shape == QTabBar::RoundedNorth || base->shape == QTabBar::TriangularNorth)) {
            painter->fillRect(QRect(base->rect.left(), base->rect.bottom(), base->rect.width(), 1),
                              option->palette.color(QPalette::Mid));
            return;
        }
        break;
    case PE_IndicatorRadioButton:
        paintRadioButton(*painter, *option);
        return;
    case PE_PanelItemViewItem: {
        // A row shown by a widget keeps the widget's own colours, so its selection only tints it.
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        const auto* view = qobject_cast<const QAbstractItemView*>(widget);
        // `view` must be checked before indexWidget is called on it. Selected rows without a
        // widget of their own break out to Fusion's selection.
        if (item && view && (option->state & State_Selected) && view->indexWidget(item->index)) {
            painter->fillRect(option->rect, ControlColors::softSelection(option->palette));
            return;
        }
        break;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Recolours the label of filled buttons and checked segments by handing Fusion an altered copy of
// the option, so that text and icon layout stay Fusion's. Tabs along the top are painted here in
// full.
void DesignStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == CE_PushButtonLabel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const bool isDefault = (button->features & QStyleOptionButton::DefaultButton) && enabled(*option);
            const bool flat = button->features & QStyleOptionButton::Flat;
            // Mirrors the choice of face in drawPrimitive: not flat, and either an enabled default
            // button or a checked one.
            if (!flat && (isDefault || (option->state & State_On))) {
                const QStyleOptionButton copy = lettered(*button);
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
    }
    if (element == CE_TabBarTabShape) {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (tab && (tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::TriangularNorth)) {
            paintTopTab(*painter, *tab);
            return;
        }
    }
    // An auto-raised button is left out because its checked state shows as a translucent
    // selection, on which the plain text colour is kept. Only a checked segment with the solid
    // highlight needs the highlighted text.
    if (element == CE_ToolButtonLabel && (option->state & State_On) && !(option->state & State_AutoRaise)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QStyleOptionToolButton copy = lettered(*button);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Scroll bars and sliders are built from parts here; other complex controls go to Fusion whole.
void DesignStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    switch (control) {
    case CC_ScrollBar:
        drawScrollBar(option, painter, widget);
        return;
    case CC_Slider:
        drawSlider(option, painter, widget);
        return;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}

void DesignStyle::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter,
                                const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (bar == nullptr) return QProxyStyle::drawComplexControl(CC_ScrollBar, option, painter, widget);
    const QPalette& palette = option->palette;
    // Fills the whole bar first, as the arrows and the handle are laid over it.
    painter->fillRect(bar->rect, palette.base());
    // Fusion's step arrows, on the plain groove.
    QStyleOptionSlider arrows(*bar);
    // Masking the copy's subcontrols makes Fusion paint just the arrows that were asked for,
    // without its own groove and handle. If neither arrow was requested, the call is skipped.
    arrows.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
    if (arrows.subControls != SC_None)
        QProxyStyle::drawComplexControl(CC_ScrollBar, &arrows, painter, widget);
    // With equal minimum and maximum there is nothing to scroll, so the bar shows no handle.
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum) return;
    // The handle: a capsule in the outline colour, darker or lighter as the pointer engages it.
    QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // Narrows the handle across the bar and trims one pixel at each end along it. In a vertical
    // bar a 14-pixel-wide handle becomes 14 − 2 × 3 = 8 pixels wide.
    handle = bar->orientation == Qt::Horizontal
                 ? handle.adjusted(1, scrollHandleInset, -1, -scrollHandleInset)
                 : handle.adjusted(scrollHandleInset, 1, -scrollHandleInset, -1);
    const QColor fill =
        ControlColors::engaged(palette.color(QPalette::Dark), palette.color(QPalette::ButtonText),
                               partPress(*bar, SC_ScrollBarSlider));
    // Half the shorter side rounds the ends into semicircles: a handle 8 wide gets a radius of 4.
    const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
    paintRounded(*painter, handle, fill, Qt::NoPen, radius);
}

void DesignStyle::drawSlider(const QStyleOptionComplex* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (slider == nullptr) return QProxyStyle::drawComplexControl(CC_Slider, option, painter, widget);
    const QPalette& palette = option->palette;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    // Geometry is asked through proxy(), so a style wrapped around this one can still adjust where
    // the parts lie.
    const QRect groove = proxy()->subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = proxy()->subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    if (slider->subControls & SC_SliderTickmarks) {
        QStyleOptionSlider ticks(*slider);
        // Restricts Fusion to the tick marks; otherwise it would also paint its own groove and
        // handle beneath the ones drawn here.
        ticks.subControls = SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(CC_Slider, &ticks, painter, widget);
    }
    painter->save();
    // Set once for track and knob. The saves and restores inside paintRounded and around the knob
    // nest within this one, so the dimming lasts until the final restore.
    if (!enabled(*option)) painter->setOpacity(disabledOpacity);
    if (slider->subControls & SC_SliderGroove) {
        // The track in the outline colour, its part before the handle in the highlight.
        QRect track = groove;
        if (horizontal) {
            // setTop moves only the upper edge and so changes the height; setHeight has to follow
            // to bring the track to its fixed thickness. The vertical branch does the same with
            // left edge and width.
            track.setTop(groove.center().y() - sliderTrackThickness / 2);
            track.setHeight(sliderTrackThickness);
        } else {
            track.setLeft(groove.center().x() - sliderTrackThickness / 2);
            track.setWidth(sliderTrackThickness);
        }
        const qreal radius = sliderTrackThickness / 2.0;
        paintRounded(*painter, track, palette.color(QPalette::Dark), Qt::NoPen, radius);
        QRect done = track;
        if (horizontal == !slider->upsideDown) {
            if (horizontal)
                done.setRight(handle.center().x());
            else
                done.setBottom(handle.center().y());
        } else {
            if (horizontal)
                done.setLeft(handle.center().x());
            else
                done.setTop(handle.center().y());
        }
        paintRounded(*painter, done, palette.color(QPalette::Highlight), Qt::NoPen, radius);
    }
    if (slider->subControls & SC_SliderHandle) {
        // The knob is the largest square that fits the handle's shorter side, so the ellipse drawn
        // in it is a circle even when the handle is oblong.
        const int side = std::min(handle.width(), handle.height());
        const QRect knob(handle.center().x() - side / 2, handle.center().y() - side / 2, side, side);
        // Asks about the handle alone, so a pointer over the groove leaves the knob plain.
        const Press press = partPress(*slider, SC_SliderHandle);
        const bool engaged = press != Press::none;
        const bool focused = keyboardFocus(*option);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPen outline(palette.color(engaged || focused ? QPalette::Highlight : QPalette::Dark),
                           focused ? 2 : 1);
        painter->setPen(outline);
        painter->setBrush(ControlColors::face(palette, press, false));
        // Same inset as in paintRounded, so the knob's outer size stays put when the outline grows
        // from 1 to 2 pixels on focus.
        const qreal inset = outline.widthF() / 2;
        painter->drawEllipse(QRectF(knob).adjusted(inset, inset, -inset, -inset));
        painter->restore();
    }
    painter->restore();
}

QSize DesignStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // A little more room beside a button's title, and between a menu button's title and arrow.
    if (type == CT_PushButton) result.rwidth() += pushButtonExtraWidth;
    // A button with both menu flags is widened once: a Fusion width of 60 becomes 66. Tool buttons
    // without a menu keep Fusion's size.
    if (type == CT_ToolButton) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (button &&
            (button->features & (QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu)))
            result.rwidth() += menuButtonExtraWidth;
    }
    return result;
}

} // namespace pelx
