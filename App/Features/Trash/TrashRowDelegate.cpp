/*
 * Draws the rows of the Trash list and sets their heights. A header row is a single line of text.
 * An item row is laid out from both ends: the icon at the left, the size and then the date from
 * the right, and the name in what remains between them.
 */
#include "Features/Trash/TrashRowDelegate.h"

#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/FileIcon.h"
#include "DesignSystem/TextStyle.h"
#include "Features/Trash/TrashListModel.h"
#include "ScreenParts/Rows/RowPainting.h"
#include "StorageAccounting/ByteFormat.h"

namespace pelx {

namespace {

constexpr int margin = 12;
constexpr int spacing = 8;
constexpr int iconSide = 22;
constexpr int sizeColumn = 100;

} // namespace

QSize TrashRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {400, index.data(TrashListModel::IsHeaderRole).toBool() ? 30 : 34};
}

void TrashRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The row is read straight from TrashListModel, so the view must show that model itself:
    // behind a proxy model the cast gives null and nothing is painted.
    const auto* list = qobject_cast<const TrashListModel*>(index.model());
    if (list == nullptr) return;
    painter->save();
    const QRect row = option.rect.adjusted(margin, 0, -margin, 0);
    const TrashItem* item = list->item(index.row());
    if (item == nullptr) {
        painter->setFont(textFont(TextStyle::caption, QFont::DemiBold));
        painter->setPen(tokenColor(Token::textSecondary));
        RowPainting::text(*painter, row.adjusted(0, 6, 0, 0), index.data().toString(), Qt::ElideRight,
                          Qt::AlignLeft);
        painter->restore();
        return;
    }
    RowPainting::background(*painter, option);
    // In a row 34 high that starts at 0, center().y() is 16, so the icon covers 5 to 26.
    const QRect icon(row.left(), row.center().y() - iconSide / 2, iconSide, iconSide);
    FileIcon::paint(*painter, icon, FileIcon::lookFor(item->path, item->measurement.isDirectory),
                    painter->device()->devicePixelRatioF());

    const QRect size(row.right() - sizeColumn, row.top(), sizeColumn, row.height());
    painter->setFont(textFont(TextStyle::body, QFont::Medium, true));
    painter->setPen(RowPainting::primary(option));
    RowPainting::text(*painter, size, QString::fromStdString(ByteFormat::string(item->measurement.allocated)),
                      Qt::ElideNone, Qt::AlignRight);
    int right = size.left() - spacing;
    if (item->measurement.modified) {
        const QString date = QString::fromStdString(ByteFormat::date(*item->measurement.modified));
        // Set before the date is measured, because fontMetrics() follows the painter's current
        // font.
        painter->setFont(textFont(TextStyle::caption));
        painter->setPen(RowPainting::ink(option, Token::textSecondary));
        const int width = painter->fontMetrics().horizontalAdvance(date);
        RowPainting::text(*painter, QRect(right - width, row.top(), width, row.height()), date, Qt::ElideNone,
                          Qt::AlignRight);
        // Without a date this step is skipped and the name may run up to the size column.
        right -= width + spacing;
    }
    painter->setFont(textFont(TextStyle::body));
    painter->setPen(RowPainting::primary(option));
    // QRect::right() is the last pixel inside, hence the + 1. In a rectangle 400 wide at x 0 with
    // a date 60 wide, left is 42 and right is 211, which gives the name 169 pixels; without a date
    // it gets 237.
    const int left = icon.right() + 1 + spacing;
    RowPainting::text(*painter, QRect(left, row.top(), right - left, row.height()),
                      QString::fromStdString(item->name()), Qt::ElideMiddle, Qt::AlignLeft);
    painter->restore();
}

} // namespace pelx
