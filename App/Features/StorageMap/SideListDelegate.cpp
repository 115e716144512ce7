/*
 * Paints one side-list row from the tree behind the list model, reading the size kind from the
 * stored settings and the focus and basket from the app model at every paint. Nothing is cached
 * here, so a change to any of these shows once the view repaints. The columns are laid out from
 * both ends: checkbox and icon from the left, size from the right, and the name with its bar takes
 * the width between.
 */
#include "Features/StorageMap/SideListDelegate.h"

#include <QPainter>

#include <algorithm>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/TextStyle.h"
#include "Model/AppModel.h"
#include "Model/StoredSettings.h"
#include "ScreenParts/Rows/NodeListModel.h"
#include "ScreenParts/Rows/NodeSelection.h"
#include "ScreenParts/Rows/RowPainting.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int rowHeight = 40;
constexpr int margin = 8;
constexpr int iconSide = 16;
constexpr int sizeColumn = 96;
constexpr int barHeight = 3;

struct Badge {
    // A text key, put through L only when the row is painted.
    const char* text;
    Token token;
};

/// At most one badge: unreadable first, then another volume, then not held locally.
std::optional<Badge> badge(NodeFlags flags) {
    // The order of these tests is the priority: a node that is both unreadable and on a boundary
    // shows the first badge alone.
    if (flags.contains(NodeFlags::unreadable)) return Badge{textKey("not readable"), Token::review};
    if (flags.contains(NodeFlags::boundary)) return Badge{textKey("other volume"), Token::textSecondary};
    if (flags.contains(NodeFlags::dataless)) return Badge{textKey("in iCloud"), Token::textSecondary};
    return std::nullopt;
}

} // namespace

SideListDelegate::SideListDelegate(AppModel& model, QObject* parent) : NodeRowDelegate(model, parent) {}

// paint and the checkbox override both use this rectangle, so the drawn box and the one reported
// for clicks stay the same.
QRect SideListDelegate::checkboxRect(const QRect& row) {
    return RowPainting::checkboxRect(row, row.left() + margin);
}

// The floor of 1 avoids dividing by zero for an empty focus. The result is not limited to 1; paint
// clamps it.
double SideListDelegate::share(int64_t size, int64_t focusSize) {
    return static_cast<double>(size) / static_cast<double>(std::max<int64_t>(focusSize, 1));
}

QSize SideListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {260, rowHeight};
}

void SideListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto* list = qobject_cast<const NodeListModel*>(index.model());
    // A list without a tree has no node to look up, so the row stays blank.
    if (list == nullptr || list->tree() == nullptr) return;
    const ScanTree& tree = *list->tree();
    const int32_t node = list->node(index);
    const ScanNode n = tree[node];
    const SizeKind kind = StoredSettings::shared().sizeKind();
    // Pen, font, brush and antialiasing all change below; the restore at the end keeps them from
    // leaking into the next row.
    painter->save();
    RowPainting::background(*painter, option);
    const QRect row = option.rect;

    const QRect box = checkboxRect(row);
    RowPainting::checkbox(*painter, box, NodeSelection::isSelected(model_, node));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to step past it before
    // the margin.
    const QRect icon(box.right() + 1 + margin, row.center().y() - iconSide / 2, iconSide, iconSide);
    if (n.flags.contains(NodeFlags::directory))
        RowPainting::symbol(*painter, icon,
                            n.flags.contains(NodeFlags::package) ? "shippingbox" : "folder.fill",
                            RowPainting::ink(option, Token::accentSecondary));
    else
        RowPainting::symbol(*painter, icon, "doc", RowPainting::ink(option, Token::textSecondary));

    // Size column, right-aligned: the size over the badge.
    const QRect sizeRect(row.right() - margin - sizeColumn, row.top() + 4, sizeColumn, row.height() / 2 - 2);
    painter->setPen(RowPainting::primary(option));
    painter->setFont(textFont(TextStyle::callout, std::nullopt, true));
    RowPainting::text(*painter, sizeRect, QString::fromStdString(ByteFormat::string(tree.size(node, kind))),
                      Qt::ElideNone, Qt::AlignRight);
    if (const std::optional<Badge> mark = badge(n.flags)) {
        painter->setPen(RowPainting::ink(option, mark->token));
        painter->setFont(textFont(TextStyle::caption2));
        RowPainting::text(*painter, sizeRect.translated(0, sizeRect.height()),
                          QString::fromStdString(L(mark->text)), Qt::ElideNone, Qt::AlignRight);
    }

    // Name column: the name over the share bar.
    const int left = icon.right() + 1 + margin;
    const int right = sizeRect.left() - 4;
    const QRect nameRect(left, row.top() + 4, right - left, row.height() / 2);
    painter->setPen(RowPainting::primary(option));
    painter->setFont(textFont(TextStyle::body));
    RowPainting::text(*painter, nameRect, QString::fromStdString(tree.name(node)), Qt::ElideMiddle,
                      Qt::AlignLeft);
    // With a 40 high row the name covers 4 to 23 and the bar starts at 27.
    const QRectF track(left, nameRect.bottom() + 4, right - left, barHeight);
    // Both sizes use the same size kind, or the share would compare unlike measures.
    const double fraction =
        std::clamp(share(tree.size(node, kind), tree.size(model_.mapFocus(), kind)), 0.0, 1.0);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tokenColor(Token::hairline));
    painter->drawRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
    painter->setBrush(tokenColor(Token::accent));
    // At least 2 wide, so that tiny nodes still show a mark: on a track of 200, a share of 0.25
    // draws 50 and a share of 0.001 draws 2.
    painter->drawRoundedRect(
        QRectF(track.topLeft(), QSizeF(std::max(2.0, track.width() * fraction), barHeight)), barHeight / 2.0,
        barHeight / 2.0);
    painter->restore();
}

} // namespace pelx
