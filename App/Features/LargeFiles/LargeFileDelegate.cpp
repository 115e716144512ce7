/*
 * Paints a row of the large-files list directly from the scan tree, without a widget per row.
 * Columns are measured inwards from both edges: checkbox and icon from the left, size, dates and
 * mark from the right, and the name takes what remains. Row height and the second name line follow
 * the stored density. Painting also drives the lookup of last-opened dates, and the tooltip reuses
 * the mark's painted rectangle.
 */
#include "Features/LargeFiles/LargeFileDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <chrono>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/FileIcon.h"
#include "DesignSystem/Components/PathText.h"
#include "DesignSystem/TextStyle.h"
#include "Features/LargeFiles/LargeFilesQuery.h"
#include "Features/LargeFiles/LastOpenedDates.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "ScreenParts/Rows/NodeListModel.h"
#include "ScreenParts/Rows/NodeSelection.h"
#include "ScreenParts/Rows/RowPainting.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int margin = 12;
constexpr int spacing = 8;
constexpr int dateColumn = 170;
constexpr int sizeColumn = 110;
constexpr int markSide = 14;

bool compact() { return StoredSettings::shared().density() == Density::compact; }

/// Where the may-share-blocks mark sits in a row.
QRect markRect(const QRect& row) {
    // Counted back from the right edge past the fixed size and date columns. In a row whose
    // right() is 799 this gives 491, so the mark covers 477 to 490 and the date column starts at
    // 499, a gap of 8.
    const int right = row.right() - margin - sizeColumn - spacing - dateColumn - spacing;
    return {right - markSide, row.center().y() - markSide / 2, markSide, markSide};
}

/// Two lines in a column: `top` over `bottom` (when given), vertically centred together.
void twoLines(QPainter& painter, const QRect& column, const QString& top, const QFont& topFont,
              const QColor& topColor, const QString& bottom, const QFont& bottomFont,
              const QColor& bottomColor, int alignment) {
    // The lower line's height includes a gap of 1. With font heights of 16 and 13 the block is 16
    // + 14 = 30 high and starts 15 above the centre; the lower text begins 17 below that start and
    // gets 13.
    const int topHeight = QFontMetrics(topFont).height();
    const int bottomHeight = bottom.isEmpty() ? 0 : QFontMetrics(bottomFont).height() + 1;
    int y = column.center().y() - (topHeight + bottomHeight) / 2;
    painter.setFont(topFont);
    painter.setPen(topColor);
    RowPainting::text(painter, QRect(column.left(), y, column.width(), topHeight), top, Qt::ElideMiddle,
                      alignment);
    // Without a lower line only the upper height was counted, so a single line sits in the middle
    // of the row.
    if (bottom.isEmpty()) return;
    y += topHeight + 1;
    painter.setFont(bottomFont);
    painter.setPen(bottomColor);
    RowPainting::text(painter, QRect(column.left(), y, column.width(), bottomHeight - 1), bottom,
                      Qt::ElideMiddle, alignment);
}

} // namespace

// Holds the dates by reference and does not own them, so they must outlive the delegate.
LargeFileDelegate::LargeFileDelegate(AppModel& model, LastOpenedDates& lastOpened, QObject* parent)
    : NodeRowDelegate(model, parent), lastOpened_(lastOpened) {}

// One place for the checkbox geometry: paint draws in it, and checkbox() in the header hands the
// same rectangle to the base class.
QRect LargeFileDelegate::checkboxRect(const QRect& row) {
    return RowPainting::checkboxRect(row, row.left() + margin);
}

// The height depends only on the density, so the view has to lay its rows out again when that
// setting changes.
QSize LargeFileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {600, compact() ? 28 : 48};
}

void LargeFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // A list without a tree, as the screen leaves it when there is no scan, has no node to read,
    // so nothing is painted.
    const auto* list = qobject_cast<const NodeListModel*>(index.model());
    if (list == nullptr || list->tree() == nullptr) return;
    const ScanTree& tree = *list->tree();
    const int32_t node = list->node(index);
    const ScanNode n = tree[node];
    const std::string path = tree.path(node);
    const bool small = compact();
    // The view paints its rows with a shared painter, so the fonts and pens set below are undone
    // by restore() at the end.
    painter->save();
    RowPainting::background(*painter, option);
    const QRect row = option.rect;
    const QColor primary = RowPainting::primary(option);

    const QRect box = checkboxRect(row);
    RowPainting::checkbox(*painter, box, NodeSelection::isSelected(model_, node));
    const int iconSide = small ? 18 : 26;
    const QRect icon(box.right() + 1 + spacing, row.center().y() - iconSide / 2, iconSide, iconSide);
    // A package is a directory in the tree but counts as a single item here, so its icon is not
    // looked up as a folder's.
    const bool folder = n.flags.contains(NodeFlags::directory) && !n.flags.contains(NodeFlags::package);
    FileIcon::paint(*painter, icon, FileIcon::lookFor(path, folder), painter->device()->devicePixelRatioF());

    // Size column: the size on disk over the content size.
    const QRect size(row.right() - margin - sizeColumn, row.top(), sizeColumn, row.height());
    // Left empty when the two sizes are close, which makes twoLines centre the size on disk alone.
    const QString content = LargeFilesQuery::showsContentSize(n.allocatedSize, n.logicalSize)
                                ? qt(L("%@ content", ByteFormat::string(n.logicalSize)))
                                : QString();
    twoLines(*painter, size, qt(ByteFormat::string(n.allocatedSize)),
             textFont(TextStyle::body, QFont::Medium, true), primary, content,
             textFont(TextStyle::caption2, std::nullopt, true), RowPainting::ink(option, Token::textTertiary),
             Qt::AlignRight);

    // Date column: modified over last opened (files only).
    const QRect dates(size.left() - spacing - dateColumn, row.top(), dateColumn, row.height());
    const Date modified{std::chrono::seconds(n.modified)};
    std::optional<Date> opened;
    // The answer may be missing at first. When a date is found later, the screen refreshes the
    // list and the row is painted again with it.
    if (!n.flags.contains(NodeFlags::directory)) opened = lastOpened_.request(path);
    twoLines(*painter, dates, qt(L("Modified %@", ByteFormat::date(modified))), textFont(TextStyle::caption),
             RowPainting::ink(option, Token::textSecondary),
             opened ? qt(L("Last opened %@", ByteFormat::date(*opened))) : QString(),
             textFont(TextStyle::caption2), RowPainting::ink(option, Token::textTertiary), Qt::AlignRight);

    // Worked out even when the mark is not drawn, because the name column ends 8 before it. Names
    // thus have the same width in marked and unmarked rows.
    const QRect mark = markRect(row);
    if (n.flags.contains(NodeFlags::mayShareBlocks))
        RowPainting::symbol(*painter, mark, "square.on.square.dashed",
                            RowPainting::ink(option, Token::textSecondary));

    // Name column: the name over its folder.
    const QRect name(icon.right() + 1 + spacing, row.top(),
                     mark.left() - spacing - icon.right() - 1 - spacing, row.height());
    // Compact rows are too low for two lines, so they drop the folder.
    twoLines(*painter, name, qt(tree.name(node)), textFont(TextStyle::body), primary,
             small ? QString() : PathText::folderText(path), textFont(TextStyle::caption),
             RowPainting::ink(option, Token::textSecondary), Qt::AlignLeft);
    painter->restore();
}

bool LargeFileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* list = qobject_cast<const NodeListModel*>(index.model());
    // The order matters: the list and its tree are checked before the node is read from them, and
    // the position last.
    if (event->type() == QEvent::ToolTip && list != nullptr && list->tree() != nullptr &&
        (*list->tree())[list->node(index)].flags.contains(NodeFlags::mayShareBlocks) &&
        markRect(option.rect).contains(event->pos())) {
        QToolTip::showText(
            event->globalPos(),
            qt(L("APFS reports that this file may share blocks with another file. Removing it may "
                 "free less than its size.")),
            view);
        // Tells the view that the event is handled; all other help events go to Qt's own handling
        // below.
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace pelx
