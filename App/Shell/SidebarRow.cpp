/*
 * Extends a tool button with a count badge painted over its trailing edge. setBadge() asks for a
 * new layout as well as a repaint, because the badge changes both the preferred width and the
 * picture. sizeHint() and paintEvent() take the box from badgeRect(), so the reserved and the
 * painted width agree. The icon is drawn in a fixed colour, so tint() makes it again when the
 * appearance changes.
 */
#include "Shell/SidebarRow.h"

#include <QPainter>

#include "DesignSystem/ActionText.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Shell/ShellAccessibility.h"

namespace pelx {

namespace {

constexpr int symbolSide = 16;
constexpr int badgePadding = 6;
constexpr int badgeMargin = 6;

} // namespace

SidebarRow::SidebarRow(AppSection section, QWidget* parent) : QToolButton(parent), section_(section) {
    installShellAccessibility();
    setObjectName(QStringLiteral("sidebar.") +
                  QString::fromUtf8(AppSections::rawValue(section).data(),
                                    static_cast<qsizetype>(AppSections::rawValue(section).size())));
    setText(actionText(AppSections::title(section)));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tint();
    connect(&Appearance::shared(), &Appearance::changed, this, &SidebarRow::tint);
}

QString SidebarRow::title() const { return QString::fromStdString(AppSections::title(section_)); }

void SidebarRow::setBadge(const QString& text) {
    if (text == badge_) return;
    badge_ = text;
    updateGeometry();
    update();
}

QSize SidebarRow::sizeHint() const {
    QSize hint = QToolButton::sizeHint();
    // Only the width is used here, as the box's position depends on the row's current size.
    if (!badge_.isEmpty()) hint.rwidth() += badgeRect().width() + badgeMargin;
    return hint;
}

void SidebarRow::tint() {
    setIcon(Symbols::icon(AppSections::symbol(section_), tokenColor(Token::accent), symbolSide));
}

// A text 20 pixels wide gives a box of 20 + 2 * 6 = 32, and sizeHint() adds the margin of 6 to
// reserve 38. The font must match the one paintEvent() sets, or the text would not fit its box.
QRect SidebarRow::badgeRect() const {
    const QFontMetrics metrics(textFont(TextStyle::caption, std::nullopt, true));
    const int width = metrics.horizontalAdvance(badge_) + 2 * badgePadding;
    const int height = metrics.height() + 2;
    return {rect().right() - badgeMargin - width, (rect().height() - height) / 2, width, height};
}

void SidebarRow::paintEvent(QPaintEvent* event) {
    // The button paints first, so that the badge lies over its background.
    QToolButton::paintEvent(event);
    if (badge_.isEmpty()) return;
    // A small capsule on the hairline colour, like the count a list shows beside a row.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokenColor(Token::hairline));
    painter.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    painter.setPen(tokenColor(Token::textSecondary));
    painter.setFont(textFont(TextStyle::caption, std::nullopt, true));
    painter.drawText(box, Qt::AlignCenter, badge_);
}

} // namespace pelx
